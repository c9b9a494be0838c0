// Bodies following what code does to their objects: moves, parents' scales, kinematic
// bricks, teleports, sleep, and the floor below the play plane.
#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

namespace bv::test {
namespace {

using BodyTest = PhysicsFixture;

// How a brick, the child of a spawner-like parent under a field root, is changed after its
// body exists.
enum class Change {
  // The control case: with nothing changed the face stays where the first step put it, at 3.5.
  None,
  ScaleParent,
  MoveParent,
  // Two levels up, so the brick's world position changes although neither the brick nor its direct
  // parent is touched.
  MoveGrandparent,
  // Here the brick's world position changes through the hierarchy alone; its own local position
  // stays the same.
  Reparent,
  MoveBrick,
  MoveKinematicBrick,
  ResizeCollider,
  ShiftCenter
};

struct ChangeCase {
  Change change;
  float face;  // world x of the brick's face towards the ball afterwards
};

// Gives each parameterized case a readable test name.
std::string ChangeName(Change c) {
  switch (c) {
    case Change::None:
      return "None";
    case Change::ScaleParent:
      return "ScaleParent";
    case Change::MoveParent:
      return "MoveParent";
    case Change::MoveGrandparent:
      return "MoveGrandparent";
    case Change::Reparent:
      return "Reparent";
    case Change::MoveBrick:
      return "MoveBrick";
    case Change::MoveKinematicBrick:
      return "MoveKinematicBrick";
    case Change::ResizeCollider:
      return "ResizeCollider";
    case Change::ShiftCenter:
      return "ShiftCenter";
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers that check
  // enum switches can report a missing case.
  return "";
}

class FollowTest : public PhysicsFixture, public ::testing::WithParamInterface<ChangeCase> {};

// The ball serves as a probe: it flies along +x at the brick, and the x of its first contact point
// shows where the brick's body really is. A body left in its old place would report 3.5 instead of
// the face expected for the case.
TEST_P(FollowTest, PushedBallStopsAtTheBricksFaceAfterCodeChangedIt) {
  GameObject& field = scene.CreateObject("Field");
  GameObject& spawner = scene.CreateObject("Spawner", &field.GetTransform());
  GameObject& brick = Box("Brick", {4, 0, 0}, {1, 1, 1}, &spawner.GetTransform());
  // The brick was placed in local coordinates, so this lifts its centre to (4, 0.5, 0), level with
  // the ball.
  spawner.GetTransform().SetPosition({0, 0.5f, 0});
  if (GetParam().change == Change::MoveKinematicBrick) brick.AddComponent<Rigidbody>().isKinematic = true;
  Tick();  // the brick has its body, face at x = 3.5

  Transform& t = brick.GetTransform();
  switch (GetParam().change) {
    case Change::None:
      break;
    case Change::ScaleParent:
      spawner.GetTransform().SetLocalScale({2, 2, 2});
      break;
    case Change::MoveParent:
      spawner.GetTransform().SetPosition({-1, 0.5f, 0});
      break;
    case Change::MoveGrandparent:
      field.GetTransform().SetPosition({-1, 0, 0});
      break;
    case Change::Reparent: {
      Transform& other = scene.CreateObject("Other", &field.GetTransform()).GetTransform();
      other.SetPosition({-1, 0.5f, 0});
      Tick();  // the new parent's move is old news by the time the brick joins it
      // With false the brick keeps its local position (4, 0, 0), so under a parent at x = -1 its
      // centre lands at x = 3 and its face at 2.5.
      t.SetParent(&other, false);
      break;
    }
    case Change::MoveBrick:
    case Change::MoveKinematicBrick:
      t.SetLocalPosition({3, 0, 0});
      break;
    case Change::ResizeCollider:
      brick.GetComponent<BoxCollider>()->SetSize({3, 1, 1});
      break;
    case Change::ShiftCenter:
      brick.GetComponent<BoxCollider>()->SetCenter({-1, 0, 0});
      break;
  }
  // Created after the change, so the ball meets the brick as changed. The log is added before the
  // next tick and therefore has the first contact as its first entry.
  GameObject& ball = Ball({0, 0.5f, 0}, 0.25f, Vector3::Right(), 4);
  auto& log = ball.AddComponent<ContactLog>();
  Ticks(240);

  ASSERT_FALSE(log.log.empty());
  EXPECT_EQ(log.log[0].other, &brick);
  EXPECT_NEAR(log.log[0].points[0].point.x, GetParam().face, 0.01f);
  // The ball starts at x = 0 heading right, so a negative x means it was turned back and flew past
  // its start.
  EXPECT_LT(ball.GetTransform().Position().x, 0) << "reflected off the brick";
}

// The brick's half size is 0.5, so an unchanged centre at 4 gives 3.5. Doubling the parent's scale
// doubles both the offset and the size: centre 8, half size 1, face 7. The four moves and the
// reparenting put the centre at 3, giving 2.5. The resized collider stays centred at 4 with half
// size 1.5, and the shifted one is centred at 3 with half size 0.5, so both also give 2.5.
INSTANTIATE_TEST_SUITE_P(Changes, FollowTest,
                         ::testing::Values(ChangeCase{Change::None, 3.5f}, ChangeCase{Change::ScaleParent, 7},
                                           ChangeCase{Change::MoveParent, 2.5f},
                                           ChangeCase{Change::MoveGrandparent, 2.5f},
                                           ChangeCase{Change::Reparent, 2.5f}, ChangeCase{Change::MoveBrick, 2.5f},
                                           ChangeCase{Change::MoveKinematicBrick, 2.5f},
                                           ChangeCase{Change::ResizeCollider, 2.5f},
                                           ChangeCase{Change::ShiftCenter, 2.5f}),
                         [](const auto& info) { return ChangeName(info.param.change); });

TEST_F(BodyTest, BallUnderAScaledLauncherHasTheScaledRadius) {
  // The game's sizes: a unit sphere collider, ball scale 0.866, launcher scale 0.5.
  const float radius = 0.5f * 0.866f * 0.5f;
  // The radius is 0.2165, and the two gaps bracket it. Overlapping by 0.004 the ball must touch,
  // giving a begin and two stays in three ticks; 0.004 short of the wall it must not touch at all.
  // A radius that missed either scale would fail one of them. The overlap is below Box2D's slop,
  // so the ball isn't pushed away and the position checks hold for both gaps.
  for (float gap : {-0.004f, 0.004f}) {
    SCOPED_TRACE(gap);
    GameObject& launcher = scene.CreateObject("Launcher");
    launcher.GetTransform().SetPosition({0, 0.5f, -3});
    launcher.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
    GameObject& wall = Box("Wall", {3.5f, 0.5f, -3}, {1, 1, 4});  // face at x = 3
    GameObject& ball = Ball({3 - radius - gap, 0.5f, -3}, 0.5f, Vector3::Right(), 0, &launcher.GetTransform());
    ball.GetTransform().SetLocalScale({0.866f, 0.866f, 0.866f});
    auto& log = ball.AddComponent<ContactLog>();
    Ticks(3);
    EXPECT_EQ(log.Sequence(), gap < 0 ? "BSS" : "");
    // Read back through the launcher's transform: the world position is the body's.
    EXPECT_NEAR(ball.GetTransform().Position().x, 3 - radius - gap, 1e-4f);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 1e-5f);
    // Destroying takes effect when the frame flushes its destroys, so the tick below is needed
    // before the next gap builds its own wall.
    scene.Destroy(&launcher);
    scene.Destroy(&wall);
    Tick();
  }
}

TEST_F(BodyTest, PositionSetByCodeTeleportsTheBall) {
  GameObject& ball = Ball({0, 0.5f, 0}, 0.25f, Vector3::Right(), 6);
  Ticks(3);
  // The velocity survives the teleport: the next step starts from the new place and adds one tick
  // of flight at speed 6, hence the 6 * kTickSeconds expected in x.
  ball.GetTransform().SetPosition({-5, 0.5f, 5});
  Tick();
  Vector3 p = ball.GetTransform().Position();
  EXPECT_NEAR(p.x, -5 + 6 * kTickSeconds, 1e-4f);
  EXPECT_NEAR(p.z, 5, 1e-4f);
}

TEST_F(BodyTest, ABoxCarriedByAFlyingBallMovesWithIt) {
  GameObject& mover = Ball({0, 0.5f, 0}, 0.25f, Vector3::Right(), 6);
  // The position is local to the ball, so the shield flies at z = 2, in line with the target. The
  // ball itself passes at z = 0, too far away to touch it, so a contact can come only from the
  // shield.
  Box("Shield", {0, 0, 2}, {0.5f, 1, 0.5f}, &mover.GetTransform());
  GameObject& target = Ball({3, 0.5f, 2}, 0.25f, Vector3::Right(), 0);
  auto& log = target.AddComponent<ContactLog>();
  Ticks(20);  // the shield's face is 1 short of the target's
  EXPECT_EQ(log.Sequence(), "");
  Ticks(20);
  EXPECT_EQ(log.Sequence().substr(0, 1), "B") << "the shield's body follows the ball the step moved";
}

TEST_F(BodyTest, SleepingBallHoldsStillUntilWokenOrGivenAVelocity) {
  GameObject& g = Ball({0, 0.5f, 0}, 0.25f, Vector3::Right(), 6);
  // Left enabled, its Update would set a velocity every frame, and setting one wakes the body.
  g.GetComponent<HeadingBall>()->SetEnabled(false);  // velocity by hand here
  auto& rb = *g.GetComponent<Rigidbody>();
  Ticks(2);
  rb.Sleep();
  EXPECT_TRUE(rb.IsSleeping());
  EXPECT_EQ(rb.Velocity(), Vector3::Zero());
  // Compared without tolerance below: a sleeping body must not drift at all.
  float x = g.GetTransform().Position().x;
  Ticks(5);
  EXPECT_EQ(g.GetTransform().Position().x, x);
  EXPECT_TRUE(rb.IsSleeping());

  // Sleep has already zeroed the velocity and waking does not restore it.
  rb.WakeUp();
  Ticks(5);
  EXPECT_FALSE(rb.IsSleeping());
  EXPECT_EQ(g.GetTransform().Position().x, x) << "woken with no velocity: still";

  rb.Sleep();
  Tick();
  // Setting a velocity is enough to wake the body, without WakeUp, and it reads back at once,
  // before any step.
  rb.SetVelocity({0, 7, -3});  // y is ignored
  EXPECT_FALSE(rb.IsSleeping());
  EXPECT_EQ(rb.Velocity(), Vector3(0, 0, -3));
  Tick();
  EXPECT_NEAR(g.GetTransform().Position().z, -3 * kTickSeconds, 1e-5f);
  EXPECT_EQ(rb.Velocity(), Vector3(0, 0, -3));
}

TEST_F(BodyTest, RigidbodySwitchedOffOrKinematicLeavesTheBodyToCode) {
  GameObject& g = Ball({0, 0.5f, 0}, 0.25f, Vector3::Right(), 6);
  auto& rb = *g.GetComponent<Rigidbody>();
  Ticks(2);
  // HeadingBall stays enabled and goes on calling SetVelocity in every update, so the ball must
  // hold still despite being given a velocity. The same calls make it fly again once the body is
  // handed back.
  for (bool kinematic : {false, true}) {
    SCOPED_TRACE(kinematic ? "kinematic" : "switched off");
    if (kinematic)
      rb.isKinematic = true;
    else
      rb.SetEnabled(false);
    float x = g.GetTransform().Position().x;
    Ticks(3);
    EXPECT_EQ(g.GetTransform().Position().x, x);
    if (kinematic)
      rb.isKinematic = false;
    else
      rb.SetEnabled(true);
    Ticks(3);
    EXPECT_GT(g.GetTransform().Position().x, x) << "flies again";
  }
}

// The floor: a box wholly at or below the play plane y = 0 is for ray casts only.
TEST_F(BodyTest, ColliderBelowThePlayPlaneHasNoBodyButIsHitByRays) {
  struct Case {
    float centerY;
    bool simulated;
  };
  // The box is 1 high, so the tops are at 0, -0.5 and 0.05. A top exactly on the plane still
  // counts as below it; rising above it by 0.05 is enough to get a body.
  for (Case c : {Case{-0.5f, false}, Case{-1, false}, Case{-0.45f, true}}) {
    SCOPED_TRACE(c.centerY);
    GameObject& floor = Box("Floor", {0, c.centerY, 0}, {20, 1, 20});  // top at centerY + 0.5
    // Bodies are made during the step, so the count is right only after a tick.
    Tick();
    EXPECT_EQ(world.BodyCount(), c.simulated ? 1u : 0u);
    auto hit = world.Raycast({1, 10, 2}, Vector3::Down());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &floor);
    EXPECT_NEAR(hit->point.y, c.centerY + 0.5f, 1e-5f);
    scene.Destroy(&floor);
    Tick();
  }
  // A ball rolls over the floor without touching it.
  Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
  // The simulation runs in x and z and takes no account of height, so a floor with a body would
  // overlap the ball from the start, although the ball's lowest point is at y = 0.25.
  GameObject& ball = Ball({0, 0.5f, 0}, 0.25f, Vector3::Forward(), 3);
  auto& log = ball.AddComponent<ContactLog>();
  Ticks(30);
  EXPECT_TRUE(log.log.empty());
  EXPECT_NEAR(ball.GetTransform().Position().z, 30 * 3 * kTickSeconds, 1e-3f);
}

TEST_F(BodyTest, DisabledColliderLosesItsBodyAndGetsItBack) {
  GameObject& wall = Box("Wall", {2.5f, 0.5f, 0}, {1, 1, 4});
  auto& collider = *wall.GetComponent<BoxCollider>();
  Tick();
  EXPECT_EQ(world.BodyCount(), 1u);
  // Takes effect on the body at the next step, which is why a tick comes before each count.
  collider.SetEnabled(false);
  Tick();
  EXPECT_EQ(world.BodyCount(), 0u);
  EXPECT_FALSE(world.Raycast({0, 0.5f, 0}, Vector3::Right()));
  collider.SetEnabled(true);
  Tick();
  EXPECT_EQ(world.BodyCount(), 1u);
  wall.SetActive(false);
  Tick();
  EXPECT_EQ(world.BodyCount(), 0u);
}

TEST_F(BodyTest, ColliderOfAnObjectStillFollowsItAfterAnotherOneLeaves) {
  GameObject& wall = Box("Wall", {2.5f, 0.5f, 0}, {1, 1, 4});
  auto& kept = *wall.GetComponent<BoxCollider>();
  // Moves this collider to z from 1 to 5, clear of the ray cast along z = 0 below. That ray
  // therefore shows that the other collider is gone, while the one at z = 3 finds the kept
  // collider.
  kept.SetCenter({0, 0, 3});
  auto& leaving = wall.AddComponent<BoxCollider>();
  Tick();
  leaving.SetEnabled(false);
  Tick();
  // The kept box is 1 wide, so its near face goes from x = 2 to x = 4.
  wall.GetTransform().SetPosition({4.5f, 0.5f, 0});
  Tick();
  EXPECT_FALSE(world.Raycast({0, 0.5f, 0}, Vector3::Right()));
  auto hit = world.Raycast({0, 0.5f, 3}, Vector3::Right());
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, 4, 1e-4f);
  GameObject& ball = Ball({0, 0.5f, 3}, 0.25f, Vector3::Right(), 4);
  auto& log = ball.AddComponent<ContactLog>();
  Ticks(120);
  ASSERT_FALSE(log.log.empty());
  EXPECT_NEAR(log.log[0].points[0].point.x, 4, 0.01f) << "the body moved with the object, not only the ray volume";
}

TEST_F(BodyTest, WorldInstalledLateTakesInEnabledColliders) {
  // Declared before the world, so it is destroyed after it, the same order as in the fixture.
  Scene other;
  other.CreateObject("Wall").AddComponent<BoxCollider>();
  GameObject& off = other.CreateObject("Off");
  off.AddComponent<BoxCollider>();
  // An inactive object's collider must not be taken in, so the count below is 1 and not 2.
  off.SetActive(false);
  PhysicsWorld late;
  late.Step(other);  // installs itself
  EXPECT_EQ(other.GetService<PhysicsWorld>(), &late);
  EXPECT_EQ(late.ColliderCount(), 1u);
  EXPECT_TRUE(Raycast(other, {0, 0, -5}, Vector3::Forward()));
}

// A crowd of balls among bricks (balls collide with each other too): chaotic enough that
// any difference in the order Box2D solves things shows in where the balls end up.
class FreshStartTest : public PhysicsFixture {
 protected:
  std::vector<GameObject*> level;

  // Makes 36 bricks in four rows and 24 balls. firstRow shifts the bricks along z by 1.1 a row,
  // giving a different level with the same number of bodies. The balls start 0.35 apart with a
  // diameter of 0.3, so they don't touch at first, and their angles run from 0.35 to 2.65 radians,
  // all towards the bricks.
  void BuildLevel(int firstRow) {
    for (int row = 0; row < 4; ++row)
      for (int col = -4; col <= 4; ++col)
        level.push_back(&Box("Brick", {col * 1.1f, 0.5f, 2.0f + (firstRow + row) * 1.1f}, {1, 1, 1}));
    for (int i = 0; i < 24; ++i) {
      const float a = 0.35f + 0.1f * static_cast<float>(i);
      level.push_back(&Ball({-4.0f + 0.35f * static_cast<float>(i), 0.5f, -8}, 0.15f,
                            Vector3(std::cos(a), 0, std::sin(a)), 12));
    }
  }
  // Bricks have no Rigidbody and are skipped. The balls come out in the order they were built, so
  // two runs can be compared element by element.
  std::vector<Vector3> Play() {
    Ticks(600);
    std::vector<Vector3> at;
    for (GameObject* g : level)
      if (g->GetComponent<Rigidbody>()) at.push_back(g->GetTransform().Position());
    return at;
  }
  // The pointers are dropped before the tick that destroys their objects, so level never holds
  // dangling ones.
  void ClearLevel() {
    for (GameObject* g : level) scene.Destroy(g);
    level.clear();
    Tick();
  }
};

TEST_F(FreshStartTest, ALevelStartedAfreshPlaysAsInANewWorldWhateverCameBefore) {
  Walls(6, 10);
  BuildLevel(0);
  const std::vector<Vector3> first = Play();
  ClearLevel();
  BuildLevel(1);  // another level, its bodies created and destroyed in between
  Ticks(200);
  ClearLevel();
  BuildLevel(0);
  // Called once the level is rebuilt and before its first step, so no step of this run is solved
  // in the old world's order.
  world.StartAfresh();
  EXPECT_EQ(Play(), first);
  // The four walls are not part of level and stay through all three builds.
  EXPECT_EQ(world.BodyCount(), 4 + level.size());
}

}  // namespace
}  // namespace bv::test
