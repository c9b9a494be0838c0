#pragma once
// Fills the tick's animation slot (7): advances every animator on an active object by one
// tick, in the order they were first enabled. Install it with
// Engine::SetAnimation(std::make_unique<AnimatorSystem>()).
#include "engine/scene/systems.h"

namespace bv {

class AnimatorSystem final : public AnimationSystem {
 public:
  void Advance(Scene& scene) override;
};

}  // namespace bv
