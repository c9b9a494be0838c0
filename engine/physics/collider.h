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

// Fields change through setters, which tell the world: its step looks only at colliders
// that changed or moved.
class Collider : public Component {
 public:
  int Layer() const { return layer_; }
  void SetLayer(int layer);  // 0..31
  Vector3 Center() const { return center_; }
  void SetCenter(Vector3 center);

  ColliderShape ShapeKind() const { return shape_; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  explicit Collider(ColliderShape shape) : shape_(shape) {}
  void Changed();

 private:
  friend class PhysicsWorld;
  int layer_ = kDefaultLayer;
  Vector3 center_;
  ColliderShape shape_;
  detail::ColliderLink link_;
};

class BoxCollider : public Cloneable<BoxCollider, Collider> {
 public:
  BoxCollider() : Cloneable(ColliderShape::Box) {}
  Vector3 Size() const { return size_; }
  void SetSize(Vector3 size);

 private:
  Vector3 size_ = Vector3::One();
};

// The world radius is the radius times the largest of the object's lossy scale components.
class SphereCollider : public Cloneable<SphereCollider, Collider> {
 public:
  SphereCollider() : Cloneable(ColliderShape::Sphere) {}
  float Radius() const { return radius_; }
  void SetRadius(float radius);

 private:
  float radius_ = 0.5f;
};

}  // namespace bv
