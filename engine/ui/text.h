#pragma once
// A text label of a UI element, drawn inside the element's rectangle.
#include <string>

#include "engine/core/color.h"
#include "engine/scene/component.h"
#include "engine/ui/rect.h"

namespace bv {

class Text : public Cloneable<Text> {
 public:
  std::string text;
  // Height of a line in reference pixels; the renderer multiplies it by the canvas scale.
  float fontSize = 32;
  Color color = Color::Black();
  HAlign hAlign = HAlign::Center;
  VAlign vAlign = VAlign::Middle;
  bool bold = false;
  // Labels normally let presses through to the button they sit on.
  bool raycastTarget = false;
};

}  // namespace bv
