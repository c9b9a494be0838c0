#pragma once
// A filled rectangle of a UI element, plain or with rounded corners. (Named UiImage to stay
// apart from the pixel Image of engine/image.)
#include "engine/core/color.h"
#include "engine/scene/component.h"

namespace bv {

class UiImage final : public Cloneable<UiImage> {
 public:
  Color color = Color::White();
  // Radius of the rounded corners in reference pixels; 0 draws square corners.
  float cornerRadius = 0;
  // Whether the element takes the pointer: a press on it goes to its control (or is
  // swallowed, for a plain panel) instead of reaching what lies behind it.
  bool raycastTarget = true;

  // Multiplied into `color` when drawing; set by the control that targets this image
  // (pressed and disabled looks), white otherwise. Game code sets `color`, never this.
  Color tint = Color::White();

  // The colour to draw: color times tint, channel by channel.
  Color DrawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }
};

}  // namespace bv
