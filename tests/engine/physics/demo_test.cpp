// A headless run: a volley's worth of balls under a scaled launcher, bouncing in a walled
// box for 10,000 frames the way the game's balls fly.
#include <cmath>
#include <vector>

#include "tests/engine/physics/physics_fixture.h"

namespace bv::test {
namespace {

using DemoTest = PhysicsFixture;

TEST_F(DemoTest, BallsBounceInABoxForTenThousandFrames) {
  const float halfX = 4.5f, halfZ = 8, speed = 9;
  const int kBallLayer = 8, kFrames = 10000, kBalls = 24;
  world.SetLayerCollision(kBallLayer, kBallLayer, false);
  Walls(halfX, halfZ, 0.5f);
  GameObject& launcher = scene.CreateObject("Launcher");
  launcher.GetTransform().SetPosition({0, 0.5f, -6});
  launcher.GetTransform().SetLocalScale({0.4f, 0.4f, 0.4f});
  const float radius = 0.5f * 0.866f * 0.4f;

  std::vector<GameObject*> balls;
  std::vector<Vector3> start;
  for (int i = 0; i < kBalls; ++i) {
    float a = 0.1f + 0.127f * static_cast<float>(i);  // spread over (0, pi), no axis-parallel one
    Vector3 heading(std::cos(a), 0, std::sin(a));
    GameObject& g = Ball({0, 0.5f, -6}, 0.5f, heading, speed, &launcher.GetTransform());
    g.GetTransform().SetLocalScale({0.866f, 0.866f, 0.866f});
    g.GetComponent<SphereCollider>()->SetLayer(kBallLayer);
    balls.push_back(&g);
    start.push_back(heading);
  }

  std::vector<Vector3> last(kBalls);
  std::vector<int> lastBegins(kBalls, 0);
  int freeFrames = 0;
  float worstStep = 0, worstSpeed = 0;
  for (int f = 0; f < kFrames; ++f) {
    for (int i = 0; i < kBalls; ++i) last[i] = balls[i]->GetTransform().Position();
    StepPhysics();
    // Box2D's own bounce keeps the speed too (restitution 1, no friction or damping),
    // before the balls set their velocity again in their updates.
    for (GameObject* g : balls)
      worstSpeed = std::max(worstSpeed, std::fabs(g->GetComponent<Rigidbody>()->Velocity().Magnitude() - speed));
    FinishFrame();
    for (int i = 0; i < kBalls; ++i) {
      auto& b = *balls[i]->GetComponent<HeadingBall>();
      // A frame with no wall hit travels exactly speed * dt; a hit cuts a corner.
      if (b.begins == lastBegins[i] && f > 0) {
        float step = Distance(balls[i]->GetTransform().Position(), last[i]);
        worstStep = std::max(worstStep, std::fabs(step - speed * kTickSeconds));
        ++freeFrames;
      }
      lastBegins[i] = b.begins;
    }
  }

  // Box2D lets a body sink into a wall by up to its linear slop (0.005); 0.02 is four of them.
  const float slack = 0.02f;
  for (int i = 0; i < kBalls; ++i) {
    SCOPED_TRACE(i);
    Vector3 p = balls[i]->GetTransform().Position();
    EXPECT_LT(std::fabs(p.x), halfX - radius + slack);
    EXPECT_LT(std::fabs(p.z), halfZ - radius + slack);
    auto& b = *balls[i]->GetComponent<HeadingBall>();
    // Reflections off axis-parallel walls only flip signs: any other normal, or a missed
    // or doubled begin that sent a ball into a wall, would change these.
    EXPECT_NEAR(std::fabs(b.heading.x), std::fabs(start[i].x), 1e-4f);
    EXPECT_NEAR(std::fabs(b.heading.z), std::fabs(start[i].z), 1e-4f);
    float travelled = speed * kFrames * kTickSeconds;
    int hits = WallHits(0, start[i].x, travelled, halfX - radius) + WallHits(-6, start[i].z, travelled, halfZ - radius);
    EXPECT_NEAR(b.begins, hits, 2);
  }
  EXPECT_LT(worstSpeed, 1e-3f * speed);
  EXPECT_GT(freeFrames, kBalls * kFrames * 9 / 10);
  EXPECT_LT(worstStep, 1e-4f) << "free flight drifted from speed * dt";
}

}  // namespace
}  // namespace bv::test
