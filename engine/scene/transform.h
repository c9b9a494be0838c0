#pragma once
// The placement of a GameObject: parent, children in sibling order, and local position,
// rotation and scale. World values are derived from the parent chain on request.
#include <cstdint>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"

namespace bv {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& GetGameObject() const { return *owner_; }

  // Hierarchy. A transform's children are in sibling order; index 0 is drawn first.
  Transform* Parent() const { return parent_; }
  // Keeps the world placement when `worldPositionStays`, else the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  size_t ChildCount() const { return children_.size(); }
  Transform* Child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<Transform*>& Children() const { return children_; }
  int SiblingIndex() const;
  // Moves this transform to `index` among its siblings (clamped), shifting the others.
  void SetSiblingIndex(int index);
  bool IsChildOf(const Transform& ancestor) const;

  // Local placement, in the parent's space.
  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; Touch(); }
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    ForgetWorldRotation();
    TouchKeepingPosition();
  }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; TouchKeepingPosition(); }
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

  // World placement.
  Vector3 Position() const;
  void SetPosition(Vector3 world);
  // SetPosition for the one system that mirrors transforms, when it moves one itself and
  // already looks at it every step: the change is counted but not listed for it.
  void SetPositionUnlisted(Vector3 world);
  Quaternion Rotation() const;
  void SetRotation(Quaternion world);
  // Product of the scales up the chain (exact while no rotated parent scales unevenly).
  Vector3 LossyScale() const;
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }

  // Kept with the world rotation: every flying ball asks for its heading every tick.
  Vector3 Forward() const {
    if (!worldForwardKnown_) {
      worldForward_ = Rotation() * Vector3::Forward();
      worldForwardKnown_ = true;
    }
    return worldForward_;
  }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }

  // Rotates about an axis of this transform's own space.
  void RotateLocal(Vector3 localAxis, float degrees);
  // Turns forward towards `worldTarget`, up as close to `up` as it allows.
  void LookAt(Vector3 worldTarget, Vector3 up = Vector3::Up());

  // Bumped by every change of this transform's own local placement or parent; systems that
  // mirror transforms (physics) compare it to skip unchanged ones.
  uint64_t ChangeCount() const { return changes_; }
  // Bumped by a change anywhere up the chain as well.
  uint64_t ChainChangeCount() const {
    uint64_t sum = 0;
    for (const Transform* t = this; t; t = t->parent_) sum += t->changes_;
    return sum;
  }

  // Bumped by every change of any transform on this thread: while it stays the same, no
  // world placement has changed (the physics world's ray casts keep their bounds by it).
  static uint64_t TouchCount() { return touches_; }

  // For the physics world, which mirrors transforms: a number of its own per transform
  // (-1 until it sets one), so that it can tell from a changed transform what it mirrors
  // there. Scene::TakeChangedTransforms hands it the transforms that changed.
  int32_t MirrorTag() const { return mirrorTag_; }
  void SetMirrorTag(int32_t tag) { mirrorTag_ = tag; }

 private:
  friend class GameObject;
  friend class Scene;
  void Touch() {
    worldPositionKnown_ = false;
    TouchKeepingPosition();
  }
  // A turn or a rescale moves what lies below, never the transform's own world position.
  void TouchKeepingPosition() {
    Count();
    if (!listed_) List();
  }
  void TouchUnlisted() {
    worldPositionKnown_ = false;
    Count();
  }
  void Count() {
    ++changes_;
    ++touches_;
    if (!children_.empty()) ForgetWorldPositionBelow();
  }
  // The world position is kept once worked out, like the rotation (a ball's is read several
  // times a tick), and forgotten here and below at every change of a placement or parent,
  // all of which go through Touch.
  void ForgetWorldPositionBelow();
  void List();
  void DetachFromParent();
  // The world rotation is kept once worked out (every ball asks for its heading every tick,
  // through its launcher's chain) and forgotten, here and below, when a rotation or a
  // parent changes. A kept rotation implies kept ones all the way up, so the walk down
  // stops at the first transform that has none.
  void ForgetWorldRotation() {
    if (worldRotationKnown_) ForgetWorldRotationBelow();
  }
  void ForgetWorldRotationBelow();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
  mutable Quaternion worldRotation_;
  mutable bool worldRotationKnown_ = false;
  mutable Vector3 worldForward_;
  mutable bool worldForwardKnown_ = false;  // only while the world rotation is kept
  mutable Vector3 worldPosition_;
  mutable bool worldPositionKnown_ = false;
  uint64_t changes_ = 0;
  int32_t mirrorTag_ = -1;
  bool listed_ = false;  // in the scene's list of changed transforms
  static inline thread_local uint64_t touches_ = 0;
};

}  // namespace bv
