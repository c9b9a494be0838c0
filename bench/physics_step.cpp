// The cost of one physics step in a full volley: 100 balls in flight among 300 static
// bricks inside a walled field, contacts dispatched to a ball behaviour that reflects its
// heading like the game's.
//   bench_physics_step --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene.h"

// Counts this program's C++ allocations, to show what a step allocates (Box2D's own
// allocator, underneath, works from blocks it keeps).
static size_t g_allocations = 0;
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // malloc/free pairs, as replaced
void* operator new(size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace bv {
namespace {

class FlyingBall : public Cloneable<FlyingBall, Behaviour> {
 public:
  Vector3 heading;
  void OnContactBegin(const Contact& c) override {
    if (!c.points.empty()) heading = Reflect(heading, c.points[0].normal);
  }
};

GameObject& AddBox(Scene& scene, Vector3 position, Vector3 size, Transform* parent = nullptr) {
  GameObject& g = scene.CreateObject("Box", parent);
  g.GetTransform().SetLocalPosition(position);
  g.AddComponent<BoxCollider>().SetSize(size);
  return g;
}

void BuildField(Scene& scene, PhysicsWorld& world, int balls, int bricks) {
  const float halfX = 4.5f, halfZ = 8;
  AddBox(scene, {-halfX - 0.25f, 0.5f, 0}, {0.5f, 1, 2 * halfZ + 1});
  AddBox(scene, {halfX + 0.25f, 0.5f, 0}, {0.5f, 1, 2 * halfZ + 1});
  AddBox(scene, {0, 0.5f, -halfZ - 0.25f}, {2 * halfX + 1, 1, 0.5f});
  AddBox(scene, {0, 0.5f, halfZ + 0.25f}, {2 * halfX + 1, 1, 0.5f});
  AddBox(scene, {0, -0.5f, 0}, {2 * halfX, 1, 2 * halfZ});  // the floor: ray casts only

  // The spawner's grid: 15 columns, one cell = 0.6 units, bricks of 0.8 cells with gaps.
  GameObject& spawner = scene.CreateObject("Spawner");
  spawner.GetTransform().SetPosition({-4.5f, 0.5f, 7.5f});
  spawner.GetTransform().SetLocalScale({0.6f, 0.6f, 0.6f});
  for (int i = 0; i < bricks; ++i)
    AddBox(scene, {static_cast<float>(i % 15) + 0.5f, 0, -static_cast<float>(i / 15) - 0.5f}, {0.8f, 0.8f, 0.8f},
           &spawner.GetTransform());

  const int kBallLayer = 8;
  world.SetLayerCollision(kBallLayer, kBallLayer, false);
  GameObject& launcher = scene.CreateObject("Launcher");
  launcher.GetTransform().SetPosition({0, 0.5f, -7});
  launcher.GetTransform().SetLocalScale({0.3f, 0.3f, 0.3f});
  for (int i = 0; i < balls; ++i) {
    GameObject& g = scene.CreateObject("Ball", &launcher.GetTransform());
    g.GetTransform().SetLocalScale({0.866f, 0.866f, 0.866f});
    float a = 0.2f + 2.7f * static_cast<float>(i) / static_cast<float>(balls);
    Vector3 heading(std::cos(a), 0, std::sin(a));
    g.AddComponent<Rigidbody>().SetVelocity(heading * 9);
    g.AddComponent<SphereCollider>().SetLayer(kBallLayer);
    g.AddComponent<FlyingBall>().heading = heading;
  }
}

void BM_PhysicsStep(benchmark::State& state) {
  SetLogEcho(false);
  Scene scene;
  PhysicsWorld world;
  world.Install(scene);
  BuildField(scene, world, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (int i = 0; i < 120; ++i) world.Step(scene);  // the volley spreads out over the field
  size_t before = g_allocations;
  for (auto _ : state) world.Step(scene);
  state.counters["bodies"] = static_cast<double>(world.BodyCount());
  // New contacts get a record each; nothing grows with the number of objects.
  state.counters["allocs/step"] = static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsStep)->Args({100, 300})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bv

BENCHMARK_MAIN();
