/*
 * Keeps the target image's tint in step with the interactable and pressed flags: each method that
 * changes one ends in RefreshTint.
 */
#include "engine/ui/selectable.h"

#include "engine/scene/game_object.h"

namespace bv {

void Selectable::SetInteractable(bool interactable) {
  interactable_ = interactable;
  if (!interactable) pressed_ = false;  // the event system drops the press without a click
  RefreshTint();
}

void Selectable::OnDisable() {
  // Without this, a control disabled while held would still look pressed when enabled again.
  pressed_ = false;
  RefreshTint();
}

void Selectable::RemapReferences(const CloneMap& map) { map.RemapInPlace(targetGraphic); }

void Selectable::SetPressed(bool pressed) {
  pressed_ = pressed;
  RefreshTint();
}

void Selectable::RefreshTint() {
  UiImage* image = TargetImage();
  if (!image) return;
  // Disabled wins over pressed; assigning rather than multiplying keeps repeated calls harmless.
  image->tint = !interactable_ ? disabledTint : pressed_ ? pressedTint : Color::White();
}

UiImage* Selectable::TargetImage() const {
  if (targetGraphic.IsSet()) return targetGraphic.Get();
  return ownImage_.Get(*this);
}

}  // namespace bv
