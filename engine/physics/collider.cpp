#include "engine/physics/collider.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/scene.h"

namespace bv {

void Collider::OnEnable() {
  if (PhysicsWorld* world = GetScene().GetService<PhysicsWorld>()) world->Register(*this);
}

void Collider::OnDisable() {
  if (link_.world) link_.world->Unregister(*this);
}

}  // namespace bv
