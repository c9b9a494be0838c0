/*
 * Keeps a collider's registration in step with its enabled state and reports field changes to its
 * world. Setters store the value before calling Changed; with no world linked, the value is just
 * kept.
 */
#include "engine/physics/collider.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/scene.h"

namespace bv {

void Collider::OnEnable() {
  if (PhysicsWorld* world = GetScene().GetService<PhysicsWorld>()) world->Register(*this);
}

// Goes by the link and not the scene's service, so the collider leaves the world it actually
// joined.
void Collider::OnDisable() {
  if (link_.world) link_.world->Unregister(*this);
}

void Collider::Changed() {
  if (link_.world) link_.world->ColliderChanged(*this);
}

void Collider::SetLayer(int layer) {
  layer_ = layer;
  Changed();
}

void Collider::SetCenter(Vector3 center) {
  center_ = center;
  Changed();
}

void BoxCollider::SetSize(Vector3 size) {
  size_ = size;
  Changed();
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  Changed();
}

}  // namespace bv
