#include "engine/physics/rigidbody.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/scene.h"

namespace bv {

void Rigidbody::SetVelocity(Vector3 v) {
  velocity_ = {v.x, 0, v.z};
  velocityPending_ = true;
  if (velocity_.SqrMagnitude() > 0 && sleeping_) WakeUp();
}

void Rigidbody::Sleep() {
  velocity_ = Vector3::Zero();
  sleeping_ = true;
  sleepPending_ = true;
  velocityPending_ = false;  // Box2D zeroes a body's velocity as it sends it to sleep
}

void Rigidbody::WakeUp() {
  sleeping_ = false;
  sleepPending_ = true;
}

// A rigidbody turns its object's static bodies into moving ones, and back.
void Rigidbody::OnEnable() {
  if (PhysicsWorld* world = GetScene().GetService<PhysicsWorld>()) world->RigidbodyChanged(GetGameObject());
}

void Rigidbody::OnDisable() {
  if (PhysicsWorld* world = GetScene().GetService<PhysicsWorld>()) world->RigidbodyChanged(GetGameObject());
}

}  // namespace bv
