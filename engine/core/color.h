#pragma once
// RGBA colours as four floats in 0..1.

namespace bv {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  // Equal when the squared differences of all four channels sum below 1e-10: for colours
  // read from 8-bit images that is exact equality of every channel, alpha included.
  constexpr bool operator==(const Color& o) const {
    float dr = r - o.r, dg = g - o.g, db = b - o.b, da = a - o.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
  }

  // Mean of r, g and b; alpha plays no part. The sum r + g comes first, as level
  // generation relies on the exact float result.
  constexpr float Brightness() const { return (r + g + b) / 3.0f; }
};

}  // namespace bv
