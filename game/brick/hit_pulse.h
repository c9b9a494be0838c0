#pragma once
// A hit shows on the brick: its body and its counter swell for a moment and settle back.
// Only the look's children are scaled, never the brick's own object, so its collider and
// its place in the grid stay as they are. Idle (disabled) between hits.
#include <vector>

#include "engine/core/vector3.h"
#include "engine/scene/behaviour.h"

namespace bv {

class HitPulse : public Cloneable<HitPulse, Behaviour> {
 public:
  float Duration = 0.14f;  // seconds
  float Amount = 0.16f;    // the largest swell, a share of the normal size

  // Starts the pulse again from the beginning.
  void Play();
  void Update() override;
  void OnDisable() override;

 private:
  void ScaleLook(float factor);

  std::vector<Vector3> baseScales_;  // of the children, taken at the first hit
  float elapsed_ = 0;
};

}  // namespace bv
