#pragma once
// Places the children of its element in a grid of equal cells: a fixed number of columns,
// filled left to right, then top to bottom, in sibling order. Inactive children take no
// cell. The placement is part of every layout computation (ui_layout.h), never a stored
// step, so a child created in any frame is in its right cell in that same frame.
// A child's own UiRect is ignored for position and size; its Transform scale still applies.
#include "engine/scene/component.h"
#include "engine/ui/rect.h"

namespace bv {

struct Padding {
  float left = 0, top = 0, right = 0, bottom = 0;
};

class GridLayout : public Cloneable<GridLayout> {
 public:
  Vec2 cellSize{100, 100};  // reference pixels
  Vec2 spacing{0, 0};       // between columns (x) and rows (y)
  int columns = 1;          // at least 1
  Padding padding;          // inside the element's rectangle
  // Where the block of columns sits across the element's width (inside the padding).
  HAlign childAlignment = HAlign::Left;

  // The cell of the `index`-th laid-out child, relative to the top-left of this element,
  // for an element `width` reference pixels wide.
  Rect CellRect(int index, float width) const;
};

}  // namespace bv
