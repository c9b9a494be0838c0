#include "engine/render/trail_renderer.h"

#include "engine/scene/scene.h"

namespace bv {

void TrailRenderer::Update() {
  double now = GetScene().GetTime().now;
  while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
  if (!emitting) return;
  Vector3 p = GetTransform().Position();
  if (points_.empty() || (p - points_.back().position).SqrMagnitude() >= minVertexDistance * minVertexDistance)
    points_.push_back({p, now});
}

}  // namespace bv
