#pragma once
// Colliders give an object a volume for contacts and ray casts. Sizes are in the object's
// local space: the world volume follows the object's world rotation and lossy scale, so a
// parent's scale (the brick spawner, the ball launcher) resizes its children's colliders.
//
// A collider takes part while it is enabled and its object is active in the hierarchy
// (SetEnabled(false) or SetActive(false) removes it at the next physics step). Its body
// kind comes from a Rigidbody on the same object: none -> static (may still be moved by
// code every frame), Rigidbody -> dynamic, Rigidbody with isKinematic -> kinematic.
// Use one collider per object that carries a Rigidbody.
#include "engine/core/vector3.h"
#include "engine/physics/layers.h"
#include "engine/scene/component.h"

namespace bv {

class PhysicsWorld;

enum class ColliderShape { Box, Sphere };

namespace detail {
// The world a collider is registered with. Copies start unregistered.
struct ColliderLink {
  PhysicsWorld* world = nullptr;
  int slot = -1;
  ColliderLink() = default;
  ColliderLink(const ColliderLink&) {}
  ColliderLink& operator=(const ColliderLink&) = default;
};
}  // namespace detail

class Collider : public Component {
 public:
  int layer = kDefaultLayer;  // 0..31

  ColliderShape ShapeKind() const { return shape_; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  explicit Collider(ColliderShape shape) : shape_(shape) {}

 private:
  friend class PhysicsWorld;
  ColliderShape shape_;
  detail::ColliderLink link_;
};

class BoxCollider : public Cloneable<BoxCollider, Collider> {
 public:
  BoxCollider() : Cloneable(ColliderShape::Box) {}
  Vector3 size = Vector3::One();
  Vector3 center;
};

// The world radius is `radius` times the largest of the object's lossy scale components.
class SphereCollider : public Cloneable<SphereCollider, Collider> {
 public:
  SphereCollider() : Cloneable(ColliderShape::Sphere) {}
  float radius = 0.5f;
  Vector3 center;
};

}  // namespace bv
