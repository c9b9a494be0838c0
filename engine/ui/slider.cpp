/*
 * Holds a value clamped to a range and mirrors it in the fill and handle anchors. A drag becomes a
 * fraction of the track and then a value; SetValue stores it through SetValueWithoutNotify, which
 * also places the visuals, before listeners hear of it.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/scene.h"
#include "engine/ui/ui_layout.h"

namespace bv {

Slider::Slider(const Slider& o)
    : Cloneable(o),
      onValueChanged(o.onValueChanged),
      fillRect(o.fillRect),
      handleRect(o.handleRect),
      min_(o.min_),
      max_(o.max_),
      value_(o.value_) {
  onValueChanged.RemoveAllListeners();
}

// An empty range gives 0 instead of dividing by zero.
float Slider::NormalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0; }

void Slider::SetRange(float min, float max) {
  assert(min <= max && "Slider::SetRange wants min <= max");
  min_ = min;
  max_ = std::max(min, max);
  // Clamps the current value again: 8 in a new range of 0 to 5 becomes 5 and notifies once.
  SetValue(value_);
}

void Slider::SetValue(float value) {
  float old = value_;
  SetValueWithoutNotify(value);
  // Compared after clamping, so dragging on past an end stays silent.
  if (value_ != old) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
  value_ = std::clamp(value, min_, max_);
  PlaceVisuals();
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  PlaceVisuals();
}

void Slider::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  onValueChanged.RemapTargets(map);
  map.RemapInPlace(fillRect);
  map.RemapInPlace(handleRect);
}

float Slider::KnobHalfWidth() const {
  const UiRect* handle = handleRect.Get();
  if (!handle) return 0;
  const Input& in = GetScene().GetInput();
  return ScreenRect(handle->GetGameObject(), in.ScreenWidth(), in.ScreenHeight()).width / 2;
}

void Slider::PointerDrag(PointerPosition p, const Rect& screenRect) {
  // The knob's centre travels over the track less half a knob at each end.
  float r = KnobHalfWidth();
  // A knob as wide as the track leaves no travel, so the full width is used.
  if (screenRect.width - 2 * r <= 0) r = 0;
  if (screenRect.width <= 0) return;
  // On a track at x 100, 200 wide, with a 20-wide knob, a pointer at 155 gives 45 / 180 = 0.25.
  SetNormalizedValue(std::clamp((p.x - screenRect.x - r) / (screenRect.width - 2 * r), 0.0f, 1.0f));
}

void Slider::PlaceVisuals() const {
  float t = NormalizedValue();
  if (UiRect* fill = fillRect.Get()) {
    fill->anchorMin.x = 0;
    fill->anchorMax.x = t;
  }
  if (UiRect* handle = handleRect.Get()) {
    handle->anchorMin.x = handle->anchorMax.x = t;
    handle->pivot.x = 0.5f;
    // From +half a knob at the minimum to -half a knob at the maximum.
    handle->anchoredPosition.x = handle->sizeDelta.x / 2 * (1 - 2 * t);
  }
}

}  // namespace bv
