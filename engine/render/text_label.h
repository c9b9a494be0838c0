#pragma once
// Text in the 3D scene, such as a brick's counter: centred on its object's world position,
// always facing the camera, and drawn after the scene without a depth test, so it stays
// readable on top of the object it labels.
#include <string>

#include "engine/core/color.h"
#include "engine/render/drawable.h"

namespace bv {

class TextLabel : public Cloneable<TextLabel, Drawable> {
 public:
  TextLabel() : Cloneable(DrawableKind::Text) {}
  explicit TextLabel(std::string s) : Cloneable(DrawableKind::Text), text(std::move(s)) {}

  std::string text;  // UTF-8; "\n" starts a new line
  Color color = Color::White();
  // Font size (em height) in the object's own units: its lossy scale applies, so a label on
  // a brick shrinks with the grid. A digit is about 0.73 of it.
  float size = 0.5f;
  bool bold = true;
  // Drawn first, a little down and right, when not transparent: keeps a light label
  // readable on a light brick. Same batch, so it costs no draw call.
  Color shadowColor{0, 0, 0, 0};
};

}  // namespace bv
