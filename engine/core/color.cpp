/*
 * Turns sRGB channels into linear light, sums them into one weighted luminance and compares two
 * colours by it.
 */
#include "engine/core/color.h"

#include <algorithm>
#include <cmath>

namespace bv {

namespace {
float Linear(float channel) {
  return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}
}  // namespace

float Color::RelativeLuminance() const { return 0.2126f * Linear(r) + 0.7152f * Linear(g) + 0.0722f * Linear(b); }

float ContrastRatio(Color a, Color b) {
  const float la = a.RelativeLuminance(), lb = b.RelativeLuminance();
  // Larger over smaller, so argument order does not matter; two blacks give 0.05 / 0.05 = 1, not a
  // division by zero.
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace bv
