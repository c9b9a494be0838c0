/*
 * Places a line's points in the world, with the object's position as the only offset.
 */
#include "engine/render/line_renderer.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace bv {

Vector3 LineRenderer::WorldPosition(int index) const {
  Vector3 p = GetPosition(index);
  return useWorldSpace ? p : GetTransform().Position() + p;
}

}  // namespace bv
