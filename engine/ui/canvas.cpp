/*
 * Turns a screen size into the canvas's scale, its extent in reference pixels and the wide-or-not
 * choice, from the public fields alone.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

namespace bv {

float Canvas::ScaleFor(int screenWidth, int screenHeight) const {
  if (screenWidth <= 0 || screenHeight <= 0) return 0;
  return static_cast<float>(std::min(screenWidth, screenHeight)) / std::min(referenceWidth, referenceHeight);
}

Vec2 Canvas::SizeFor(int screenWidth, int screenHeight) const {
  float s = ScaleFor(screenWidth, screenHeight);
  if (s <= 0) return {referenceWidth, referenceHeight};
  // A 1920x1080 screen with the default reference has scale 1.5, giving 1280x720.
  return {screenWidth / s, screenHeight / s};
}

bool Canvas::IsWide(int screenWidth, int screenHeight) const {
  return screenHeight > 0 && static_cast<float>(screenWidth) >= wideFromAspect * static_cast<float>(screenHeight);
}

}  // namespace bv
