/*
 * Swells the children of a brick's object along half a sine wave: Play starts the clock, Update
 * scales until the time is up, and OnDisable brings them back to the recorded scales.
 */
#include "game/brick/hit_pulse.h"

#include <cmath>
#include <numbers>

#include "engine/scene/game_object.h"

namespace bv {

void HitPulse::ScaleLook(float factor) {
  GameObject& g = GetGameObject();
  for (size_t i = 0; i < baseScales_.size(); ++i)
    if (GameObject* child = g.ChildObject(i)) child->GetTransform().SetLocalScale(baseScales_[i] * factor);
}

void HitPulse::Play() {
  GameObject& g = GetGameObject();
  // Recorded once, so a hit during a pulse cannot take a swollen scale for the normal one.
  if (baseScales_.empty())
    for (size_t i = 0; GameObject* child = g.ChildObject(i); ++i) baseScales_.push_back(child->GetTransform().LocalScale());
  elapsed_ = 0;
  SetEnabled(true);
}

void HitPulse::Update() {
  elapsed_ += DeltaTime();
  if (elapsed_ >= Duration) {
    SetEnabled(false);
    return;
  }
  ScaleLook(1.0f + Amount * std::sin(std::numbers::pi_v<float> * elapsed_ / Duration));
}

void HitPulse::OnDisable() { ScaleLook(1.0f); }

}  // namespace bv
