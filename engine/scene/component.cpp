/*
 * Switches a component on, off or out of the update pass, telling the scene only when its object
 * is not a template.
 */
#include "engine/scene/component.h"

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace bv {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Otherwise only the flag changes, and Scene::Activate reads it when the object becomes active.
  if (!owner_ || owner_->IsTemplate() || !owner_->ActiveInHierarchy()) return;
  if (enabled)
    GetScene().EnableComponent(*this);
  else
    GetScene().DisableComponent(*this);
}

void Component::StopUpdates() {
  updatesStopped_ = true;
  if (owner_ && !owner_->IsTemplate()) GetScene().Unlist(*this);
}


bool Component::CallMethod(std::string_view) { return false; }

}  // namespace bv
