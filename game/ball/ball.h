#pragma once
// One ball of a volley: waits at the launcher, flies along its heading at a constant speed
// it imposes every frame, turns its heading by reflecting it about contact normals, counts
// hits on bricks, frees itself when it sticks, and glides back to the launcher to report.
#include "engine/scene/behaviour.h"

namespace bv {

class GameController;
class MeshRenderer;
class Rigidbody;
class SphereCollider;
class TrailRenderer;

class Ball : public Cloneable<Ball, Behaviour> {
 public:
  float Speed = 0.3f;
  float ArrivalSpeed = 0.3f;
  bool HasCollideWithSomeSurface = false;
  bool ForceBack = false;
  bool Shooted = false;
  bool MovingToSpawner = false;
  ObjectRef<GameController> Controller;

  void Update() override;
  void OnContactBegin(const Contact& contact) override;
  void OnContactStay(const Contact& contact) override;
  void OnContactEnd(const Contact& contact) override;

  float AwakeTick() const { return AwakeStartTick; }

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
