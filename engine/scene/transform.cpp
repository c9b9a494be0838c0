/*
 * Stores placement relative to the parent and works out world values by walking up the parent
 * chain. World position and rotation are cached on first use, so a change has to clear the flags
 * of the descendants as well. Parent links and the child or root lists change together, and
 * reparenting also updates whether the subtree is active.
 */
#include "engine/scene/transform.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace bv {
namespace {
// An axis scaled to zero gives 0 instead of infinity or NaN.
float SafeDiv(float a, float b) { return b != 0 ? a / b : 0; }
}  // namespace

// Doesn't check listed_ itself; a second call before the scene takes the list would enter the
// transform twice.
void Transform::List() {
  listed_ = true;
  owner_->GetScene().changedTransforms_.push_back(this);
}
// Leaves the transform in no list, so the caller must link it again or destroy it. A template root
// is in no list to begin with, and the erase then finds nothing.
void Transform::DetachFromParent() {
  std::vector<Transform*>& list = parent_ ? parent_->children_ : owner_->GetScene().roots_;
  std::erase(list, this);
  parent_ = nullptr;
  ForgetWorldRotation();
}

void Transform::ForgetWorldRotationBelow() {
  // Clears this transform's own flags too, unlike ForgetWorldPositionBelow, which starts at the
  // children.
  worldRotationKnown_ = worldForwardKnown_ = false;
  for (Transform* child : children_) child->ForgetWorldRotation();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  // Refusing itself and its own descendants prevents a cycle, which would make every walk up the
  // parents endless.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
  // World values must be read while the old parent is still linked.
  Vector3 worldPos = Position();
  Quaternion worldRot = Rotation();
  Vector3 worldScale = LossyScale();
  DetachFromParent();
  parent_ = parent;
  ForgetWorldRotation();
  if (parent) {
    parent->children_.push_back(this);
  } else if (!owner_->IsTemplate()) {
    owner_->GetScene().roots_.push_back(this);
  }
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vector3 ps = parent ? parent->LossyScale() : Vector3::One();
    // A world scale of 2 under a parent scale of 4 becomes a local 0.5.
    localScale_ = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
  }
  Touch();
  // Comes last because it can run OnEnable or OnDisable, which then see the final placement.
  owner_->UpdateActiveInHierarchy(parent ? parent->owner_->ActiveInHierarchy() : true);
}

int Transform::SiblingIndex() const {
  const std::vector<Transform*>& list = parent_ ? parent_->children_ : owner_->GetScene().roots_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  std::vector<Transform*>& list = parent_ ? parent_->children_ : owner_->GetScene().roots_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after removal, so the index counts the other siblings. With four siblings, index 9
  // becomes 3, the last place.
  size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  // Scale, then rotation, then offset: with scale 2 and position x 10, local x 1 becomes 12. The
  // inverse below undoes this from the root down: (12 - 10) / 2 = 1.
  Vector3 p = localRotation_ * Scale(localScale_, local) + localPosition_;
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vector3 q = localRotation_.Inverse() * (p - localPosition_);
  return {SafeDiv(q.x, localScale_.x), SafeDiv(q.y, localScale_.y), SafeDiv(q.z, localScale_.z)};
}

void Transform::ForgetWorldPositionBelow() {
  for (Transform* child : children_) {
    child->worldPositionKnown_ = false;
    child->ForgetWorldPositionBelow();
  }
}

Vector3 Transform::Position() const {
  if (!worldPositionKnown_) {
    worldPosition_ = parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
    worldPositionKnown_ = true;
  }
  return worldPosition_;
}

void Transform::SetPosition(Vector3 world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
  Touch();
}

void Transform::SetPositionUnlisted(Vector3 world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
  TouchUnlisted();
}

Quaternion Transform::Rotation() const {
  if (!worldRotationKnown_) {
    worldRotation_ = parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
    worldRotationKnown_ = true;
  }
  return worldRotation_;
}

void Transform::SetRotation(Quaternion world) {
  // With the parent turned 90 degrees and 120 wanted about the same axis, the local turn is 30.
  // Normalizing stops rounding errors from building up.
  localRotation_ = parent_ ? (parent_->Rotation().Inverse() * world).Normalized() : world;
  ForgetWorldRotation();
  TouchKeepingPosition();
}

Vector3 Transform::LossyScale() const {
  // Multiplies axis by axis and ignores rotation, so it is only approximate under rotated parents
  // with unequal scales.
  return parent_ ? Scale(parent_->LossyScale(), localScale_) : localScale_;
}

void Transform::RotateLocal(Vector3 localAxis, float degrees) {
  // Multiplying on the right turns about the transform's own axis, not the parent's.
  SetLocalRotation((localRotation_ * Quaternion::AngleAxis(degrees, localAxis)).Normalized());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 up) {
  SetRotation(Quaternion::LookRotation(worldTarget - Position(), up));
}

}  // namespace bv
