#pragma once
// A Rigidbody makes the colliders of its object a body that the physics step moves: it
// flies at its velocity, bounces (restitution 1, no friction, no gravity, no damping, no
// rotation) and is read back into the object's position after each step. With isKinematic
// it is moved by code instead, and pushes dynamic bodies out of its way.
// Without a collider on the same object a Rigidbody only keeps its fields.
#include "engine/core/vector3.h"
#include "engine/scene/component.h"

namespace bv {

class Rigidbody : public Cloneable<Rigidbody> {
 public:
  bool isKinematic = false;

  // In the x-z plane: y is ignored when set and always 0 when read. Reads give the last
  // value set, or the body's velocity after the last physics step.
  Vector3 Velocity() const { return velocity_; }
  // A non-zero velocity wakes a sleeping body.
  void SetVelocity(Vector3 v);

  // A sleeping body stands still (velocity 0) until WakeUp or a non-zero SetVelocity.
  // Bodies never fall asleep by themselves.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const { return sleeping_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  Vector3 velocity_;
  bool sleeping_ = false;
  bool velocityPending_ = false;  // set by code since the last step
  bool sleepPending_ = false;
};

}  // namespace bv
