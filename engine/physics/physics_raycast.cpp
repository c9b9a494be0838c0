// Ray casts: 3D rays against every registered collider's volume, the bounds of all of them
// kept in one list between changes.
#include "engine/core/log.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace bv {

using detail::Slot;

void PhysicsWorld::Impl::ListRayCandidates() {
  rayCandidates.clear();
  for (uint32_t i = 0; i < slots.size(); ++i) {
    Slot& s = slots[i];
    if (!s.collider) continue;
    ShapeOf(s);
    if (!s.shape.hasBounds) detail::SetBounds(s.shape);
    rayCandidates.push_back({s.shape.boundsMin, s.shape.boundsMax, LayerBit(s.collider->Layer()), i});
  }
  rayCandidatesEpoch = shapeEpoch;
  rayCandidatesTouches = Transform::TouchCount();
}

std::optional<RaycastHit> PhysicsWorld::Impl::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                      uint32_t layerMask) {
  Vector3 dir = direction.Normalized();
  if (dir == Vector3::Zero() || !(maxDistance >= 0)) return std::nullopt;
  if (rayCandidatesEpoch != shapeEpoch || rayCandidatesTouches != Transform::TouchCount()) ListRayCandidates();
  std::optional<RaycastHit> best;
  uint32_t bestSerial = 0;
  for (const RayCandidate& r : rayCandidates) {  // in slot order, as ties are settled
    if (!(layerMask & r.layerBit) || !detail::SegmentMeetsBox(r.boundsMin, r.boundsMax, origin, dir, maxDistance))
      continue;
    Slot& s = slots[r.slot];  // its shape is current: nothing has changed since the list
    auto entry = detail::IntersectRay(s.shape, origin, dir, maxDistance);
    if (!entry) continue;
    if (best && (entry->distance > best->distance || (entry->distance == best->distance && s.serial > bestSerial)))
      continue;
    best = RaycastHit{origin + dir * entry->distance, entry->normal, entry->distance, &s.collider->GetGameObject(),
                      s.collider};
    bestSerial = s.serial;
  }
  return best;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                uint32_t layerMask) const {
  return impl_->Raycast(origin, direction, maxDistance, layerMask);
}

// --- Free function ------------------------------------------------------------------

std::optional<RaycastHit> Raycast(const Scene& scene, Vector3 origin, Vector3 direction, float maxDistance,
                                  uint32_t layerMask) {
  if (PhysicsWorld* world = scene.GetService<PhysicsWorld>())
    return world->Raycast(origin, direction, maxDistance, layerMask);
  static bool told = false;
  if (!told) {
    told = true;
    LogEngine("physics", "Raycast found no PhysicsWorld in the scene: install one with PhysicsWorld::Install(scene)");
  }
  return std::nullopt;
}

}  // namespace bv
