#pragma once
// Ray casts are 3D and exact over the colliders' volumes (oriented boxes, spheres), not
// over the 2D simulation, so a ray from the camera can hit the floor below the play plane
// and a ray along the play plane hits the side of a brick.
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/core/vector3.h"
#include "engine/physics/layers.h"

namespace bv {

class Collider;
class GameObject;
class Scene;

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Transient: `object` and `collider` are valid during the current frame only.
struct RaycastHit {
  Vector3 point;
  Vector3 normal;  // unit, the surface normal at `point`, facing the ray's origin side
  float distance = 0;
  GameObject* object = nullptr;
  Collider* collider = nullptr;
};

// The nearest collider hit by the ray from `origin` along `direction` (any length) within
// `maxDistance`, over enabled colliders of active objects whose layer is in `layerMask`.
// A ray that starts inside a collider does not hit that collider; a zero direction hits
// nothing. Uses the scene's PhysicsWorld service; without one: one log line, no hit.
std::optional<RaycastHit> Raycast(const Scene& scene, Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                  uint32_t layerMask = kDefaultRaycastLayers);

}  // namespace bv
