/*
 * Fits the reference area to a screen: 1080x2400 has ratios 1.5 and 1.875, so the scale is 1.5 and
 * the canvas 720x1600.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

namespace bv {

float Canvas::ScaleFor(int screenWidth, int screenHeight) const {
  if (screenWidth <= 0 || screenHeight <= 0) return 0;
  return std::min(screenWidth / referenceWidth, screenHeight / referenceHeight);
}

Vec2 Canvas::SizeFor(int screenWidth, int screenHeight) const {
  float s = ScaleFor(screenWidth, screenHeight);
  // Avoids dividing by a zero scale.
  if (s <= 0) return {referenceWidth, referenceHeight};
  return {screenWidth / s, screenHeight / s};
}

}  // namespace bv
