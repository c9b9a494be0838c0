#pragma once
// One ball of a volley: waits at the launcher, flies along its heading at a constant speed
// it imposes every frame, turns its heading by reflecting it about contact normals, counts
// hits on bricks, frees itself when it sticks, and glides back to the launcher to report.
// What it reads of its level is handed down to it when it is made (PlayConditions); what it
// has to tell, it raises as an event the level binds.
#include <memory>

#include "engine/core/event.h"
#include "engine/scene/behaviour.h"

namespace bv {

class Brick;
class MeshRenderer;
struct PlayConditions;
class Rigidbody;
class SphereCollider;
class TrailRenderer;

class Ball final : public Cloneable<Ball, Behaviour> {
 public:
  float Speed = 0.3f;
  float ArrivalSpeed = 0.3f;
  bool HasCollideWithSomeSurface = false;
  bool ForceBack = false;
  bool Shooted = false;
  bool MovingToSpawner = false;
  // Handed down by the level that made the ball, shared with its other balls; a ball
  // without them stays idle.
  std::shared_ptr<PlayConditions> Conditions;

  // Home at the launcher and idle, with whether the turn's end steps the bricks down (not
  // when the volley was called back).
  Event<Ball&, bool> onArrived;
  // A contact with a brick, raised after the brick has counted it.
  Event<Brick&> onBrickHit;

  void Update() override;
  void OnContactBegin(const Contact& contact) override;
  void OnContactStay(const Contact& contact) override;
  void OnContactEnd(const Contact& contact) override;

  float AwakeTick() const { return AwakeStartTick; }
  // Out of sight while it waits at the launcher: its mesh and its trail off.
  void Hide();

 private:
  void Reflect(const Contact& contact);
  void StopAndReturn();

  SiblingComponent<Rigidbody> body_;
  SiblingComponent<SphereCollider> sphere_;
  SiblingComponent<MeshRenderer> mesh_;
  SiblingComponent<TrailRenderer> trail_;

  float CollisionStayTick = 0;
  bool Drived = false;
  float AwakeStartTick = 0;
};

}  // namespace bv
