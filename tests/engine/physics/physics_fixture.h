#pragma once
// A scene with an installed PhysicsWorld and the frame loop of the engine's tick, plus
// builders for walls, bricks and balls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene.h"

namespace bv::test {

// Flies like the game's ball: velocity from its heading every frame, heading reflected
// about the first contact normal on every contact begin (when `reflect`).
class HeadingBall : public Cloneable<HeadingBall, Behaviour> {
 public:
  Vector3 heading = Vector3::Forward();
  float speed = 1;
  bool reflect = true;
  int begins = 0;

  void Update() override { GetComponent<Rigidbody>()->SetVelocity(heading * speed); }
  void OnContactBegin(const Contact& c) override {
    ++begins;
    if (reflect && !c.points.empty()) heading = Reflect(heading, c.points[0].normal);
  }
};

// How often a ball's centre, starting at `start` on one axis and travelling `distance`
// along a unit heading with component `along` on it, meets the limits -reach and +reach.
inline int WallHits(float start, float along, float distance, float reach) {
  float travel = std::fabs(along) * distance;
  float first = along > 0 ? reach - start : reach + start;
  return travel < first ? 0 : static_cast<int>((travel - first) / (2 * reach)) + 1;
}

enum class Event { Begin, Stay, End };

struct Recorded {
  Event event;
  GameObject* other;  // compare only; may dangle once destroyed
  std::vector<ContactPoint> points;
  Vector3 otherPosition;  // at the time of the call
};

// Keeps every contact callback its object receives.
class ContactLog : public Cloneable<ContactLog> {
 public:
  std::vector<Recorded> log;
  void OnContactBegin(const Contact& c) override { Add(Event::Begin, c); }
  void OnContactStay(const Contact& c) override { Add(Event::Stay, c); }
  void OnContactEnd(const Contact& c) override { Add(Event::End, c); }
  void Add(Event e, const Contact& c) {
    log.push_back({e, c.other, c.points, c.other ? c.other->GetTransform().Position() : Vector3()});
  }
  std::string Sequence() const {
    std::string s;
    for (const Recorded& r : log) s += r.event == Event::Begin ? 'B' : r.event == Event::Stay ? 'S' : 'E';
    return s;
  }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  // The scene outlives the world, as in the Engine.
  Scene scene;
  PhysicsWorld world;

  PhysicsFixture() {
    SetLogEcho(false);
    world.Install(scene);
  }

  // One engine tick, in the engine's order; split where a test looks between the physics
  // step and the frame's updates.
  void Tick() {
    StepPhysics();
    FinishFrame();
  }
  void StepPhysics() {
    scene.BeginFrame();
    world.Step(scene);
  }
  void FinishFrame() {
    scene.RunStarts();
    scene.RunUpdates();
    scene.RunRoutines();
    scene.FlushDestroys();
    scene.RunEndOfFrame();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }

  GameObject& Box(std::string name, Vector3 position, Vector3 size, Transform* parent = nullptr) {
    GameObject& g = scene.CreateObject(std::move(name), parent);
    g.GetTransform().SetLocalPosition(position);
    g.AddComponent<BoxCollider>().SetSize(size);
    return g;
  }

  // Four walls of the given thickness whose inner faces bound |x| < halfX, |z| < halfZ.
  void Walls(float halfX, float halfZ, float thickness = 1) {
    float t = thickness;
    Box("Left", {-halfX - t / 2, 0.5f, 0}, {t, 1, 2 * halfZ + 2 * t});
    Box("Right", {halfX + t / 2, 0.5f, 0}, {t, 1, 2 * halfZ + 2 * t});
    Box("Bottom", {0, 0.5f, -halfZ - t / 2}, {2 * halfX + 2 * t, 1, t});
    Box("Top", {0, 0.5f, halfZ + t / 2}, {2 * halfX + 2 * t, 1, t});
  }

  GameObject& Ball(Vector3 position, float radius, Vector3 heading, float speed, Transform* parent = nullptr) {
    GameObject& g = scene.CreateObject("Ball", parent);
    g.GetTransform().SetPosition(position);
    g.AddComponent<Rigidbody>().SetVelocity(heading * speed);
    g.AddComponent<SphereCollider>().SetRadius(radius);
    HeadingBall& b = g.AddComponent<HeadingBall>();
    b.heading = heading;
    b.speed = speed;
    return g;
  }
};

}  // namespace bv::test
