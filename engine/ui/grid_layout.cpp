/*
 * Computes a grid cell's rectangle from its index alone.
 */
#include "engine/ui/grid_layout.h"

#include <algorithm>
#include <cassert>

namespace bv {

Rect GridLayout::CellRect(int index, float width) const {
  assert(columns >= 1 && "GridLayout needs at least one column");
  int cols = std::max(columns, 1);
  int col = index % cols, row = index / cols;
  float blockWidth = cols * cellSize.x + (cols - 1) * spacing.x;
  // Three 100-wide columns spaced 10 apart take 320; in an unpadded width of 400, centring shifts
  // by 40, so index 4 starts at x 150.
  float free = width - padding.left - padding.right - blockWidth;
  float shift = childAlignment == HAlign::Center ? free / 2 : childAlignment == HAlign::Right ? free : 0;
  return {padding.left + shift + col * (cellSize.x + spacing.x), padding.top + row * (cellSize.y + spacing.y),
          cellSize.x, cellSize.y};
}

}  // namespace bv
