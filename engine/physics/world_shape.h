#pragma once
// Internal to the physics module: a collider's volume in world space, derived from its
// object's transform, as ray casts and the Box2D bodies need it.
#include <optional>

#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/physics/collider.h"

namespace bv::detail {

// The collider's own fields; a change of them, like a change of the transform chain,
// makes the cached world shape stale.
struct ShapeParams {
  Vector3 size;
  Vector3 center;
  float radius = 0;
  bool operator==(const ShapeParams&) const = default;
};
static_assert(sizeof(ShapeParams) == 7 * sizeof(float), "compared bit for bit: no padding");
// Read for every collider the step looks at, so kept inline.
inline ShapeParams ParamsOf(const Collider& collider) {
  if (collider.ShapeKind() == ColliderShape::Sphere) {
    const auto& s = static_cast<const SphereCollider&>(collider);
    return {Vector3::Zero(), s.Center(), s.Radius()};
  }
  const auto& b = static_cast<const BoxCollider&>(collider);
  return {b.Size(), b.Center(), 0};
}

// The 2D shape of the body, in the body's frame (origin at the object's position,
// rotated by the object's yaw), in world units.
struct Footprint {
  bool circle = false;
  float halfX = 0, halfY = 0;  // boxes
  float radius = 0;            // circles
  float offsetX = 0, offsetY = 0;
  bool operator==(const Footprint&) const = default;
  // Too small for Box2D to build a shape from.
  bool IsDegenerate() const;
  // A centred circle: the same shape at any angle.
  bool TurnsAlike() const { return circle && offsetX == 0 && offsetY == 0; }
};

struct WorldShape {
  bool sphere = false;
  Vector3 center;       // world centre of the volume
  Quaternion rotation;  // world rotation of the object
  Vector3 half;         // boxes: half extents along the box's own axes
  float radius = 0;     // spheres
  float top = 0;        // highest world y of the volume
  Vector3 position;     // the object's world position: the body's origin
  float yaw = 0;        // degrees about world y; positive turns +z towards +x (0 for a
                        // footprint that turns alike, whose body needs none)
  Footprint footprint;
  // An axis-aligned box around the volume, a little larger than it: a ray that misses it
  // misses the volume, and is told so without the exact test. Worked out for ray casts
  // only (SetBounds), since the step does not need it.
  bool hasBounds = false;
  Vector3 boundsMin, boundsMax;
};
void SetBounds(WorldShape& shape);
// Whether the segment from `origin` along unit `direction` for maxDistance meets the box.
bool SegmentMeetsBox(Vector3 lo, Vector3 hi, Vector3 origin, Vector3 direction, float maxDistance);
WorldShape ComputeWorldShape(const Collider& collider, const ShapeParams& params);

struct RayEntry {
  float distance;
  Vector3 normal;
};
// Where a ray (unit `direction`) enters the volume within maxDistance. Empty when it
// misses, or when the origin lies inside the volume.
std::optional<RayEntry> IntersectRay(const WorldShape& shape, Vector3 origin, Vector3 direction, float maxDistance);

}  // namespace bv::detail
