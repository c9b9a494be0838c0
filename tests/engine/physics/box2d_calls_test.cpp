// A recording of the physics world's Box2D calls, made again on a world of its own, gives
// the same world bit for bit: the benchmarks' bare loop rests on it.
#include <algorithm>
#include <array>
#include <vector>

#include "engine/physics/box2d_calls.h"
#include "tests/engine/physics/physics_fixture.h"

namespace bv::test {
namespace {

using Box2DCallsTest = PhysicsFixture;

// x, y. Velocities and sleep show in the next steps' positions (the game's side holds
// what code set after the step, not the body's).
using State = std::array<float, 2>;

// Every moving body of the replayed world, in a fixed order.
std::vector<State> Replayed(b2World& world) {
  std::vector<State> out;
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
    if (b->GetType() == b2_dynamicBody)
      out.push_back({b->GetPosition().x, b->GetPosition().y});
  std::sort(out.begin(), out.end());
  return out;
}

// The same, read from the game's side.
std::vector<State> Played(const std::vector<GameObject*>& balls) {
  std::vector<State> out;
  for (GameObject* g : balls) {
    if (!g) continue;
    Vector3 p = g->GetTransform().Position();
    out.push_back({p.x, p.z});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every kind of call the world makes: bodies made and destroyed, a resized collider, a
// teleport, a kinematic brick moved by code, a layer change and a layer rule changed
// mid-run, sleep and wake.
TEST_F(Box2DCallsTest, AReplayedRecordingIsTheRecordedWorldBitForBit) {
  Walls(6, 8);
  std::vector<GameObject*> balls;
  for (int i = 0; i < 6; ++i) {
    float a = 0.3f + 0.4f * static_cast<float>(i);
    balls.push_back(&Ball({-3.0f + static_cast<float>(i), 0.5f, -5}, 0.25f, Vector3(std::cos(a), 0, std::sin(a)), 9));
  }
  std::vector<GameObject*> bricks;
  for (int i = 0; i < 8; ++i)
    bricks.push_back(&Box("Brick", {-3.5f + static_cast<float>(i), 0.5f, 3}, {0.9f, 1, 0.9f}));
  GameObject& mover = Box("Mover", {0, 0.5f, 0}, {2, 1, 0.5f});
  mover.AddComponent<Rigidbody>().isKinematic = true;
  Tick();  // a world before the recording starts, forgotten by it

  Box2DCalls calls;
  world.RecordBox2DCalls(&calls);
  world.StartAfresh();
  Tick();
  ASSERT_FALSE(calls.calls.empty());
  Box2DReplay replay(calls);
  ASSERT_TRUE(replay.NextStep());
  EXPECT_EQ(Replayed(replay.World()), Played(balls));

  for (int tick = 2; tick <= 400; ++tick) {
    mover.GetTransform().SetPosition({2.5f * std::sin(0.05f * static_cast<float>(tick)), 0.5f, 0});
    if (tick == 40) scene.Destroy(bricks[2]);
    if (tick == 60) bricks[5]->GetComponent<BoxCollider>()->SetSize({1.4f, 1, 0.9f});
    if (tick == 80) balls[1]->GetTransform().SetPosition({0, 0.5f, -6});
    if (tick == 100) balls[2]->GetComponent<Rigidbody>()->Sleep();
    if (tick == 150) balls[2]->GetComponent<Rigidbody>()->WakeUp();
    if (tick == 120) bricks[6]->GetComponent<BoxCollider>()->SetLayer(5);
    if (tick == 130) world.SetLayerCollision(kDefaultLayer, 5, false);
    if (tick == 200) {
      scene.Destroy(balls[3]);  // at the end of this frame; its body goes at the next step
      balls[3] = nullptr;
    }
    Tick();
    ASSERT_TRUE(replay.NextStep()) << "tick " << tick;
    if (tick != 200) {
      ASSERT_EQ(Replayed(replay.World()), Played(balls)) << "tick " << tick;
    }
  }
  EXPECT_FALSE(replay.NextStep());
  EXPECT_EQ(replay.World().GetBodyCount(), static_cast<int>(world.BodyCount()));

  world.RecordBox2DCalls(nullptr);
  const size_t recorded = calls.calls.size();
  Ticks(3);
  EXPECT_EQ(calls.calls.size(), recorded);
}

}  // namespace
}  // namespace bv::test
