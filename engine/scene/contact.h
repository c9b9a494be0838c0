#pragma once
#include <vector>

#include "engine/core/vector3.h"

namespace bv {

class GameObject;

struct ContactPoint {
  Vector3 point;   // world position, at the height of the body receiving the callback
  Vector3 normal;  // unit, in the x-z plane, pointing from the other collider towards this one
};

// Passed to the contact callbacks. Transient: do not keep it, nor `other`, past the call.
struct Contact {
  GameObject* other = nullptr;  // null in OnContactEnd when the other object was destroyed
  std::vector<ContactPoint> points;
};

}  // namespace bv
