#pragma once
// How a level map's pixels read as bricks. The grid builder and the level tool's preview
// both read maps through these, so a preview can never disagree with what the game builds.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "engine/core/color.h"
#include "engine/core/vector2int.h"
#include "engine/image/image.h"
#include "game/brick/brick_properties.h"

namespace bv::maprules {

// The largest side of a level's map or movement map, and the most cells a level map may
// have. The grid builder makes one brick a frame, so 288 cells (24x12, 16x18) build within
// 5 s of play; the shipped maps are 9 or 11 wide and at most 18 tall (162 cells).
inline constexpr int kMaxMapSide = 24;
inline constexpr int kMaxMapCells = 288;

// Whether a map builds at least one breakable brick, as the grid builder reads it: in colour
// mode an opaque cell below the palette and value rows whose colour is not the unbreakable
// one (the top row's last pixel); in brightness mode any opaque cell. A level without one
// could never be cleared.
// The catalogue asks this of every level at start, so it reads the bytes as they are
// stored, top row first: two colours from 8-bit channels are equal exactly when their bytes
// are, and the answer does not depend on the order the cells are looked at.
inline bool BuildsBreakableBrick(const Image& map, bool brightness) {
  const size_t W = size_t(map.Width()), H = size_t(map.Height());
  if (!brightness && H < 3) return false;
  const std::span<const uint8_t> px = map.Rgba8();
  const uint8_t* unbreakable = brightness ? nullptr : px.data() + (W - 1) * 4;  // the top row's last pixel
  for (size_t i = brightness ? 0 : 2 * W * 4; i < px.size(); i += 4)
    if (px[i + 3] != 0 && (brightness || !std::equal(&px[i], &px[i] + 4, unbreakable))) return true;
  return false;
}

// Rounds to a multiple of five: remainders 3 and 4 go up, 1 and 2 down.
constexpr int32_t ClampToFive(int32_t value) {
  const int32_t q = value / 5;
  const int32_t r = value - 5 * q;
  return 5 * q + (r > 2 ? 5 : 0);
}

// A palette entry's counter, from the alpha (0..1) of the pixel under it in the value row.
inline int32_t PaletteValue(float alpha) { return ClampToFive(static_cast<int32_t>(alpha * 100.0f)); }

// The movement of the brick in cell (x, y): the kind whose reference pixel, in the movement
// map's top row, has the cell's colour. Tested in this order, so when a map repeats a
// reference colour the first kind wins. Reads outside the image (a map narrower than 8
// pixels, or smaller than its level map) take the nearest edge pixel, so they are defined.
inline BrickMovement MovementAt(const Image& movement, int x, int y) {
  const int w = movement.Width(), top = movement.Height() - 1;
  const std::array<std::pair<int, BrickMovement>, 8> refs = {{{0, BrickMovement::Left},
                                                              {1, BrickMovement::Right},
                                                              {2, BrickMovement::Forward},
                                                              {3, BrickMovement::Back},
                                                              {w - 2, BrickMovement::ForLeft},
                                                              {w - 3, BrickMovement::ForRight},
                                                              {w - 1, BrickMovement::BackRight},
                                                              {w - 4, BrickMovement::BackLeft}}};
  const Color pixel = movement.Pixel(x, y);
  for (const auto& [refX, kind] : refs)
    if (movement.Pixel(refX, top) == pixel) return kind;
  return BrickMovement::Static;
}

// A brightness brick's counter: its place between the darkest and brightest bricks of the
// map (`lo`, `hi`) spread over `range` (x the low counter, y the high one), the brightest
// taking the low counter unless `inverse`. An empty span (every pixel exactly 0.5) gives no
// offset. Testing the span, not the quotient for NaN, also covers a brightness off the span:
// its infinite quotient would not fit an int.
inline int32_t BrightnessCounter(float brightness, float lo, float hi, Vector2Int range, bool inverse) {
  const float span = hi - lo;
  const int32_t offset =
      span == 0 ? 0 : static_cast<int32_t>((brightness - lo) / span * static_cast<float>(range.y - range.x));
  return inverse ? range.x + offset : range.y - offset;
}

}  // namespace bv::maprules
