#pragma once
// A half-line in world space: the camera's pointer ray, the aim ray, physics ray casts.
#include "engine/core/vector3.h"

namespace bv {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length, or zero for a ray that points nowhere

  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace bv
