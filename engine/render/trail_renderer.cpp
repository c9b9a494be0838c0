/*
 * Records an object's recent positions as a queue, dropping expired ones from the front and adding
 * new ones at the back.
 */
#include "engine/render/trail_renderer.h"

#include "engine/scene/scene.h"

namespace bv {

void TrailRenderer::Update() {
  if (!GetScene().DrawsFrames()) return;  // headless: nobody will see the ribbon
  double now = GetScene().GetTime().now;
  while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
  // Checked after the pruning, so a trail that stopped emitting still fades away.
  if (!emitting) return;
  Vector3 p = GetTransform().Position();
  if (points_.empty() || (p - points_.back().position).SqrMagnitude() >= minVertexDistance * minVertexDistance)
    points_.push_back({p, now});
}

}  // namespace bv
