// Contacts as the game's ball uses them: begin, stay and end with points and normals,
// fast balls, layer rules, and contacts whose collider goes away.
#include <cmath>
#include <string>

#include "tests/engine/physics/physics_fixture.h"

namespace bv::test {
namespace {

using ContactTest = PhysicsFixture;

void ExpectNear(Vector3 a, Vector3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(ContactTest, ReflectingBallBouncesOnEveryWallHitAndKeepsItsSpeed) {
  const float halfX = 4, halfZ = 3, r = 0.25f, speed = 5;
  Walls(halfX, halfZ, 0.5f);
  const Vector3 heading(std::cos(0.65f), 0, std::sin(0.65f));
  GameObject& g = Ball({0, 0.5f, 0}, r, heading, speed);
  const int frames = 3000;
  Ticks(frames);

  auto& ball = *g.GetComponent<HeadingBall>();
  // One begin per wall hit: a missed begin leaves the ball pushing into a wall, a repeated
  // one turns it back into the wall; either would break the count and the heading.
  float seconds = frames * kTickSeconds;
  int expected =
      WallHits(0, heading.x, speed * seconds, halfX - r) + WallHits(0, heading.z, speed * seconds, halfZ - r);
  EXPECT_NEAR(ball.begins, expected, 2);
  EXPECT_GT(ball.begins, 40);
  EXPECT_NEAR(std::fabs(ball.heading.x), std::fabs(heading.x), 1e-4f);
  EXPECT_NEAR(std::fabs(ball.heading.z), std::fabs(heading.z), 1e-4f);
  Vector3 p = g.GetTransform().Position();
  EXPECT_LT(std::fabs(p.x), halfX - r + 0.02f);
  EXPECT_LT(std::fabs(p.z), halfZ - r + 0.02f);
}

// Also across a world started afresh in mid-contact: the pair carries on as if nothing happened.
class RestingContactTest : public PhysicsFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(RestingContactTest, GetsBeginThenStayEveryStepThenEndOnBothSides) {
  GameObject& wall = Box("Wall", {2.5f, 0.3f, 0}, {1, 1, 4});  // face at x = 2
  auto& wallLog = wall.AddComponent<ContactLog>();
  // Overlapping the face by 0.004, less than Box2D's slop: it neither pushes nor bounces.
  GameObject& g = Ball({2 - 0.25f + 0.004f, 0.5f, 0.3f}, 0.25f, Vector3::Right(), 0);
  g.GetComponent<HeadingBall>()->reflect = false;
  auto& ballLog = g.AddComponent<ContactLog>();

  Ticks(6);
  if (GetParam()) world.StartAfresh();
  Ticks(6);
  EXPECT_NEAR(g.GetTransform().Position().x, 2 - 0.25f + 0.004f, 1e-3f);
  auto& ball = *g.GetComponent<HeadingBall>();
  ball.heading = Vector3::Left();
  ball.speed = 3;
  Ticks(5);

  // Begin, then a stay on every later step: 11 more at rest, the step whose update turns
  // the ball round, and the step it leaves in (Box2D judges touching at the start of a
  // step); the end comes on the step after.
  EXPECT_EQ(ballLog.Sequence(), "B" + std::string(13, 'S') + "E");
  EXPECT_EQ(wallLog.Sequence(), ballLog.Sequence());
  for (const Recorded& r : ballLog.log) {
    EXPECT_EQ(r.other, &wall);
    if (r.event == Event::End) {
      EXPECT_TRUE(r.points.empty());
      continue;
    }
    ASSERT_EQ(r.points.size(), 1u);
    // At the ball's height, on the wall's face, pointing from the wall to the ball.
    ExpectNear(r.points[0].point, {2, 0.5f, 0.3f}, 1e-4f);
    ExpectNear(r.points[0].normal, Vector3::Left(), 1e-5f);
  }
  for (const Recorded& r : wallLog.log) {
    EXPECT_EQ(r.other, &g);
    if (r.event == Event::End) continue;
    ASSERT_EQ(r.points.size(), 1u);
    // At the wall's height, on the ball's surface, pointing from the ball to the wall.
    Vector3 p = r.points[0].point;
    EXPECT_FLOAT_EQ(p.y, 0.3f);
    EXPECT_NEAR(Distance({p.x, 0, p.z}, {r.otherPosition.x, 0, r.otherPosition.z}), 0.25f, 1e-4f);
    EXPECT_NEAR(p.z, 0.3f, 1e-4f);
    ExpectNear(r.points[0].normal, Vector3::Right(), 1e-5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Contacts, RestingContactTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AcrossAFreshStart" : "InOneWorld"; });

TEST_F(ContactTest, ContactNormalFollowsTheWallsYaw) {
  GameObject& wall = Box("Wall", {0, 0.5f, 0}, {6, 1, 0.2f});
  wall.GetTransform().SetRotation(Quaternion::Euler(0, 30, 0));
  GameObject& g = Ball({0, 0.5f, 3}, 0.25f, Vector3::Back(), 4);
  auto& log = g.AddComponent<ContactLog>();
  Ticks(60);

  ASSERT_FALSE(log.log.empty());
  ASSERT_EQ(log.log[0].event, Event::Begin);
  Vector3 face = Quaternion::Euler(0, 30, 0) * Vector3::Forward();  // (0.5, 0, 0.866)
  ExpectNear(log.log[0].points[0].normal, face, 1e-4f);
  auto hit = world.Raycast({0, 0.5f, 3}, Vector3::Back());
  ASSERT_TRUE(hit);
  ExpectNear(hit->normal, face, 1e-4f);
}

struct FastCase {
  float speed;
  bool reflect;
};

class FastBallTest : public PhysicsFixture, public ::testing::WithParamInterface<FastCase> {};

TEST_P(FastBallTest, FastBallDoesNotTunnelThroughAThinWall) {
  Box("Thin", {5, 0.5f, 0}, {0.1f, 1, 4});  // faces at 4.95 and 5.05
  GameObject& g = Ball({0, 0.5f, 0}, 0.1f, Vector3::Right(), GetParam().speed);
  g.GetComponent<HeadingBall>()->reflect = GetParam().reflect;
  float furthest = 0;
  for (int i = 0; i < 30; ++i) {
    Tick();
    furthest = std::max(furthest, g.GetTransform().Position().x);
  }
  EXPECT_LT(furthest, 4.95f - 0.1f + 0.01f);
  EXPECT_GE(g.GetComponent<HeadingBall>()->begins, 1);
  if (GetParam().reflect) {
    EXPECT_LT(g.GetTransform().Position().x, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, FastBallTest,
                         ::testing::Values(FastCase{60, true}, FastCase{60, false}, FastCase{110, true},
                                           FastCase{110, false}),
                         [](const auto& info) {
                           return "Speed" + std::to_string(static_cast<int>(info.param.speed)) +
                                  (info.param.reflect ? "Reflecting" : "Pushing");
                         });

// Box2D's own bounce, with no game code setting velocities: full speed back at any speed
// (Box2D's default would stop balls slower than 1 unit/s dead at the wall).
TEST_F(ContactTest, BodyBouncesBackAtFullSpeedOnItsOwn) {
  for (float speed : {0.4f, 5.0f, 60.0f}) {
    SCOPED_TRACE(speed);
    GameObject& wall = Box("Wall", {3.5f, 0.5f, 0}, {1, 1, 4});
    GameObject& g = Ball({0, 0.5f, 0}, 0.25f, Vector3::Right(), speed);
    g.GetComponent<HeadingBall>()->SetEnabled(false);
    auto& log = g.AddComponent<ContactLog>();
    Ticks(static_cast<int>(3.0f / speed / kTickSeconds) + 5);  // there (2.75 units) and a bit back
    EXPECT_EQ(log.Sequence().substr(0, 2), "BE");
    Vector3 v = g.GetComponent<Rigidbody>()->Velocity();
    EXPECT_NEAR(v.x, -speed, 1e-3f * speed);
    EXPECT_NEAR(v.z, 0, 1e-5f);
    scene.Destroy(&wall);
    scene.Destroy(&g);
    Tick();
  }
}

TEST_F(ContactTest, LayerRuleDecidesWhetherBallsMeet) {
  for (bool collide : {true, false}) {
    SCOPED_TRACE(collide ? "balls collide" : "balls pass");
    const int kBalls = 8;
    GameObject& a = Ball({-2, 0.5f, 5}, 0.25f, Vector3::Right(), 3);
    GameObject& b = Ball({2, 0.5f, 5}, 0.25f, Vector3::Left(), 3);
    a.GetComponent<SphereCollider>()->SetLayer(kBalls);
    b.GetComponent<SphereCollider>()->SetLayer(kBalls);
    Tick();
    world.SetLayerCollision(kBalls, kBalls, collide);  // bodies exist: they are refiltered
    EXPECT_EQ(world.LayersCollide(kBalls, kBalls), collide);
    Ticks(90);
    EXPECT_EQ(a.GetComponent<HeadingBall>()->begins, collide ? 1 : 0);
    EXPECT_EQ(b.GetComponent<HeadingBall>()->begins, collide ? 1 : 0);
    EXPECT_EQ(a.GetTransform().Position().x < 0, collide);
    scene.Destroy(&a);
    scene.Destroy(&b);
    Tick();
  }
}

enum class Removal { DisableBallCollider, DeactivateBall, DestroyWall, DestroyBall };

std::string RemovalName(Removal r) {
  switch (r) {
    case Removal::DisableBallCollider:
      return "DisableBallCollider";
    case Removal::DeactivateBall:
      return "DeactivateBall";
    case Removal::DestroyWall:
      return "DestroyWall";
    case Removal::DestroyBall:
      return "DestroyBall";
  }
  return "";
}

class RemovalTest : public PhysicsFixture, public ::testing::WithParamInterface<Removal> {};

TEST_P(RemovalTest, ContactEndsCleanlyWhenAColliderGoesAway) {
  GameObject& wall = Box("Wall", {2.5f, 0.5f, 0}, {1, 1, 4});
  auto& wallLog = wall.AddComponent<ContactLog>();
  GameObject& ball = Ball({2 - 0.25f + 0.004f, 0.5f, 0}, 0.25f, Vector3::Right(), 0);  // resting on it
  auto& ballLog = ball.AddComponent<ContactLog>();
  Ticks(5);
  ASSERT_EQ(ballLog.Sequence(), "BSSSS");

  size_t ballBefore = ballLog.log.size(), wallBefore = wallLog.log.size();
  switch (GetParam()) {
    case Removal::DisableBallCollider:
      ball.GetComponent<SphereCollider>()->SetEnabled(false);
      break;
    case Removal::DeactivateBall:
      ball.SetActive(false);
      break;
    case Removal::DestroyWall:
      scene.Destroy(&wall);
      break;
    case Removal::DestroyBall:
      scene.Destroy(&ball);
      break;
  }
  Ticks(3);

  // What the survivors got since; a destroyed object is still there for the rest of its
  // frame, so the step in between still reports the contact as lasting.
  auto since = [](const ContactLog& log, size_t before, std::string expected, GameObject* other) {
    EXPECT_EQ(log.Sequence().substr(before), expected);
    if (!expected.empty()) {
      EXPECT_EQ(log.log.back().other, other);
    }
  };
  switch (GetParam()) {
    case Removal::DisableBallCollider:
      since(ballLog, ballBefore, "E", &wall);
      since(wallLog, wallBefore, "E", &ball);
      break;
    case Removal::DeactivateBall:
      since(ballLog, ballBefore, "", &wall);
      since(wallLog, wallBefore, "E", &ball);
      break;
    case Removal::DestroyWall:
      since(ballLog, ballBefore, "SE", nullptr);
      break;
    case Removal::DestroyBall:
      since(wallLog, wallBefore, "SE", nullptr);
      break;
  }
  EXPECT_EQ(world.ColliderCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Removals, RemovalTest,
                         ::testing::Values(Removal::DisableBallCollider, Removal::DeactivateBall, Removal::DestroyWall,
                                           Removal::DestroyBall),
                         [](const auto& info) { return RemovalName(info.param); });

}  // namespace
}  // namespace bv::test
