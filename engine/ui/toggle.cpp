/*
 * Each setter writes the state, then refreshes the checkmark; OnEnable refreshes it again, so a
 * mismatch from copying or authoring is gone once the toggle is enabled.
 */
#include "engine/ui/toggle.h"

namespace bv {

Toggle::Toggle(const Toggle& o)
    : Cloneable(o), onValueChanged(o.onValueChanged), checkmark(o.checkmark), isOn_(o.isOn_) {
  onValueChanged.RemoveAllListeners();
}

void Toggle::SetIsOn(bool on) {
  // Compared before the write below; the event goes out last, so listeners read the new state.
  bool changed = on != isOn_;
  SetIsOnWithoutNotify(on);
  if (changed) onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowCheckmark();
}

// The checkmark may have been authored in either state; the toggle's state wins.
void Toggle::OnEnable() {
  Selectable::OnEnable();
  ShowCheckmark();
}

void Toggle::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  onValueChanged.RemapTargets(map);
  map.RemapInPlace(checkmark);
}

void Toggle::ShowCheckmark() const {
  if (GameObject* mark = checkmark.Get()) mark->SetActive(isOn_);
}

}  // namespace bv
