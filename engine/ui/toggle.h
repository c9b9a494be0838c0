#pragma once
// An on/off switch: a click flips it; its checkmark object is shown exactly while it is on.
#include "engine/core/event.h"
#include "engine/scene/game_object.h"
#include "engine/ui/selectable.h"

namespace bv {

class Toggle : public Cloneable<Toggle, Selectable> {
 public:
  // Raised with the new state, only when the state really changes.
  Event<bool> onValueChanged;
  // Activated while on, deactivated while off (usually a child with the check image).
  ObjectRef<GameObject> checkmark;

  Toggle() = default;
  // Keeps scene-bound listeners, drops run-time ones (see Button).
  Toggle(const Toggle& o);

  bool IsOn() const { return isOn_; }
  // Sets the state and raises onValueChanged if it changed.
  void SetIsOn(bool on);
  // Sets the state and the checkmark without raising the event (restoring a stored value).
  void SetIsOnWithoutNotify(bool on);

  void OnEnable() override;
  void RemapReferences(const CloneMap& map) override;

 protected:
  void PointerClick() override { SetIsOn(!isOn_); }

 private:
  void ShowCheckmark() const;
  bool isOn_ = false;
};

}  // namespace bv
