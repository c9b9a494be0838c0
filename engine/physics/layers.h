#pragma once
// Collision layers: every collider sits on one of 32 layers. The physics world says which
// layer pairs collide (PhysicsWorld::SetLayerCollision); ray casts take a mask of layers.
#include <cstdint>

namespace bv {

inline constexpr int kLayerCount = 32;
inline constexpr int kDefaultLayer = 0;
// Colliders on this layer are skipped by ray casts that use the default mask (an aim ray
// should not stop at the ball it is aiming, for instance).
inline constexpr int kIgnoreRaycastLayer = 2;

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t LayerBit(int layer) { return 1u << static_cast<uint32_t>(layer); }
inline constexpr uint32_t kDefaultRaycastLayers = kAllLayers & ~LayerBit(kIgnoreRaycastLayer);

}  // namespace bv
