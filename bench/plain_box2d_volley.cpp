// The floor under the game's volley tick: the same Box2D bodies as bench_game_volley's
// scene (walls, bricks, balls with their headings, copied from the game's world just
// before the ticks that bench_game_volley times), moved the same way (each ball's velocity
// set from its heading every step, the heading reflected on every contact begin and, as
// the game's ball does, again on every step of a contact that lasts beyond 0.05 s, a
// counter taken off the brick hit), in a bare loop with no engine around it.
//   bench_plain_box2d_volley --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/world_shape.h"
#include "game/brick/brick.h"
#include "volley_scene.h"

namespace bv::bench {
namespace {

constexpr float kStep = 1.0f / 60.0f;

class PlainVolley final : public b2ContactListener {
 public:
  // Copies every simulated collider of the game's scene into a world of its own.
  explicit PlainVolley(Volley& v) : world_(b2Vec2(0, 0)) {
    world_.SetContactListener(this);
    world_.SetContinuousPhysics(true);
    for (GameObject* g : v.app->GetScene().Objects()) {
      if (!g->ActiveInHierarchy()) continue;
      for (const auto& component : g->Components()) {
        auto* c = dynamic_cast<Collider*>(component.get());
        if (!c || !c->IsActiveAndEnabled()) continue;
        detail::WorldShape w = detail::ComputeWorldShape(*c, detail::ParamsOf(*c));
        if (w.top <= 0.5f || w.footprint.IsDegenerate()) continue;  // the floor: ray casts only
        if (const Ball* ball = g->GetComponent<Ball>())
          AddBall(w, ball->GetTransform().Forward(), ball->Speed * v.gc->BallMasterSpeed);
        else
          AddBox(w, g->GetComponent<Brick>() != nullptr);
      }
    }
    events_.reserve(balls_.size() * 4);
  }

  void Step() {
    for (size_t i = 0; i < balls_.size(); ++i) {
      b2Vec2 h = heading_[i];
      h.Normalize();  // as the game turns its heading into a velocity
      balls_[i]->SetLinearVelocity(speed_ * h);
    }
    world_.Step(kStep, 8, 3);
    for (size_t i = 0; i < balls_.size(); ++i) positions_[i] = balls_[i]->GetPosition();
    for (const Event& e : events_) {
      Reflect(e.ball, e.normal);
      if (e.brick >= 0) --counters_[static_cast<size_t>(e.brick)];
    }
    for (size_t ball : ended_) stay_[ball] = 0;
    // A lasting contact turns the heading again once it has held for a while: without it
    // the balls here would wander off the game's paths, and Box2D would be set other work.
    for (b2Contact* c = world_.GetContactList(); c; c = c->GetNext()) {
      if (!c->IsTouching() || std::find(begun_.begin(), begun_.end(), c) != begun_.end()) continue;
      intptr_t a = static_cast<intptr_t>(c->GetFixtureA()->GetUserData().pointer);
      intptr_t b = static_cast<intptr_t>(c->GetFixtureB()->GetUserData().pointer);
      if (a <= 0 && b <= 0) continue;
      b2WorldManifold wm;
      c->GetWorldManifold(&wm);
      if (a > 0) Stay(static_cast<size_t>(a - 1), -wm.normal);
      if (b > 0) Stay(static_cast<size_t>(b - 1), wm.normal);
    }
    events_.clear();
    ended_.clear();
    begun_.clear();
  }

  size_t Balls() const { return balls_.size(); }
  int Contacts() const { return world_.GetContactCount(); }
  int Bodies() const { return world_.GetBodyCount(); }
  size_t Bricks() const { return counters_.size(); }

 private:
  struct Event {
    size_t ball;
    b2Vec2 normal;  // towards the ball
    int brick;      // -1: a wall
  };
  void Reflect(size_t ball, b2Vec2 normal) {
    b2Vec2& h = heading_[ball];
    h -= 2 * b2Dot(h, normal) * normal;
  }

  void Stay(size_t ball, b2Vec2 normal) {
    stay_[ball] += kStep;
    if (stay_[ball] > 0.05f) Reflect(ball, normal);
  }

  void EndContact(b2Contact* c) override {
    for (b2Fixture* f : {c->GetFixtureA(), c->GetFixtureB()})
      if (intptr_t i = static_cast<intptr_t>(f->GetUserData().pointer); i > 0)
        ended_.push_back(static_cast<size_t>(i - 1));
  }

  // Fixture user data: balls 1..n, bricks -1..-m, walls 0.
  void BeginContact(b2Contact* c) override {
    begun_.push_back(c);
    intptr_t a = static_cast<intptr_t>(c->GetFixtureA()->GetUserData().pointer);
    intptr_t b = static_cast<intptr_t>(c->GetFixtureB()->GetUserData().pointer);
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    if (a > 0) events_.push_back({static_cast<size_t>(a - 1), -wm.normal, b < 0 ? static_cast<int>(-b - 1) : -1});
    if (b > 0) events_.push_back({static_cast<size_t>(b - 1), wm.normal, a < 0 ? static_cast<int>(-a - 1) : -1});
  }

  void AddBall(const detail::WorldShape& w, Vector3 forward, float speed) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(w.position.x, w.position.z);
    def.fixedRotation = true;
    def.bullet = true;
    def.allowSleep = false;
    b2Body* body = world_.CreateBody(&def);
    b2CircleShape circle;
    circle.m_p.Set(w.footprint.offsetX, w.footprint.offsetY);
    circle.m_radius = w.footprint.radius;
    b2FixtureDef f = Fixture(&circle);
    f.filter.groupIndex = -1;  // balls pass through each other
    balls_.push_back(body);
    f.userData.pointer = static_cast<uintptr_t>(balls_.size());
    body->CreateFixture(&f);
    heading_.push_back(b2Vec2(forward.x, forward.z));
    stay_.push_back(0);
    positions_.push_back(def.position);
    speed_ = speed;
  }

  void AddBox(const detail::WorldShape& w, bool brick) {
    b2BodyDef def;
    def.position.Set(w.position.x, w.position.z);
    def.angle = -w.yaw * 0.017453292519943295f;
    b2Body* body = world_.CreateBody(&def);
    const detail::Footprint& fp = w.footprint;
    float skin = std::min(b2_polygonRadius, 0.5f * std::min(fp.halfX, fp.halfY));
    b2PolygonShape box;
    box.SetAsBox(fp.halfX - skin, fp.halfY - skin, b2Vec2(fp.offsetX, fp.offsetY), 0);
    box.m_radius = skin;
    b2FixtureDef f = Fixture(&box);
    if (brick) {
      counters_.push_back(1000000);
      f.userData.pointer = static_cast<uintptr_t>(-static_cast<intptr_t>(counters_.size()));
    }
    body->CreateFixture(&f);
  }

  static b2FixtureDef Fixture(const b2Shape* shape) {
    b2FixtureDef f;
    f.shape = shape;
    f.density = 1;
    f.friction = 0;
    f.restitution = 1;
    f.restitutionThreshold = 0;
    return f;
  }

  b2World world_;
  std::vector<b2Body*> balls_;
  std::vector<b2Vec2> heading_, positions_;
  std::vector<int> counters_;
  std::vector<Event> events_;
  std::vector<size_t> ended_;      // balls whose contact ended during the step
  std::vector<b2Contact*> begun_;  // contacts that began during the step
  std::vector<float> stay_;        // each ball's time in lasting contacts, as the game's ball keeps it
  float speed_ = 0;
};

// Apart, for a profiler (valgrind --tool=callgrind --toggle-collect='*MeasuredStep*').
__attribute__((noinline)) void MeasuredStep(PlainVolley& plain) { plain.Step(); }

void BM_PlainBox2DVolleyStep(benchmark::State& state) {
  Volley v = MakeVolley(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!v.app) {
    state.SkipWithError("the volley could not be set up");
    return;
  }
  Engine& engine = v.app->GetEngine();
  for (int i = 0; i < kWarmUpTicks - kCopySteps; ++i) engine.Tick(false);
  PlainVolley plain(v);
  v.app.reset();
  std::filesystem::remove_all(v.dir);
  for (int i = 0; i < kCopySteps; ++i) plain.Step();
  for (auto _ : state) MeasuredStep(plain);
  state.counters["balls"] = static_cast<double>(plain.Balls());
  state.counters["contacts"] = plain.Contacts();
  state.counters["bodies"] = plain.Bodies();
  state.counters["bricks"] = static_cast<double>(plain.Bricks());
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainBox2DVolleyStep)->Apply(VolleySizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBox2DVolleyStep)->Apply(LargeVolleySize)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bv::bench

BENCHMARK_MAIN();
