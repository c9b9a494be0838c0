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

  // How bright the eye finds the colour, 0 for black and 1 for white: the sRGB channels
  // made linear and weighted by the eye's sensitivity. Alpha plays no part.
  float RelativeLuminance() const;
};

// How far apart two colours stand for the eye, from 1 (the same) to 21 (black on white):
// (lighter + 0.05) / (darker + 0.05) of their relative luminances. Text wants 4.5 or more
// against what is behind it, a shape 3.
float ContrastRatio(Color a, Color b);

}  // namespace bv
