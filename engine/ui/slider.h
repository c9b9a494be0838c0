#pragma once
// A horizontal slider: a value in [MinValue, MaxValue], set by pressing and dragging across
// the slider's rectangle, the track.
//
// Its look is two ordinary child elements that the slider places from the value, so the
// renderer just draws their images:
//   fillRect    its x anchors become 0 .. t (t = the value's fraction of the range); give it
//               y anchors 0..1 and sizeDelta 0 to fill the track up to the value.
//   handleRect  the knob; give it a fixed sizeDelta. The slider writes its x anchors, x
//               pivot and x offset so that the knob's centre travels from half a knob in
//               from the track's left end (minimum) to half a knob in from its right end
//               (maximum): the knob never leaves the track, so a press on it is a press on
//               the slider, and a press at the knob's centre keeps the value.
// Only those x fields are written; everything else of the two rects stays as authored.
// Without a knob the track's ends are the minimum and the maximum.
#include "engine/core/event.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"

namespace bv {

class Slider : public Cloneable<Slider, Selectable> {
 public:
  // Raised with the new value, only when the value really changes.
  Event<float> onValueChanged;
  ObjectRef<UiRect> fillRect;
  ObjectRef<UiRect> handleRect;

  Slider() = default;
  // Keeps scene-bound listeners, drops run-time ones (see Button).
  Slider(const Slider& o);

  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  float Value() const { return value_; }
  // The value's place in the range, 0..1 (0 when the range is empty).
  float NormalizedValue() const;

  // Asserts min <= max; the value is clamped into the new range, raising the event if that
  // changed it.
  void SetRange(float min, float max);
  // Clamps into the range; raises onValueChanged if the clamped value differs.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  void SetNormalizedValue(float t) { SetValue(min_ + (max_ - min_) * t); }

  void OnEnable() override;
  void RemapReferences(const CloneMap& map) override;

 protected:
  void PointerDrag(PointerPosition p, const Rect& screenRect) override;

 private:
  void PlaceVisuals() const;
  // Half the knob's width in screen pixels (0 without a knob).
  float KnobHalfWidth() const;
  float min_ = 0, max_ = 1, value_ = 0;
};

}  // namespace bv
