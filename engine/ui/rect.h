#pragma once
// Flat geometry of the interface: points and rectangles on the screen or in a canvas's
// reference pixels. Both use the screen's convention: origin at the top-left, y grows down.

namespace bv {

struct Vec2 {
  float x = 0, y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
};

// Where content sits inside a rectangle (text in its element, a grid's columns).
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct Rect {
  float x = 0, y = 0;  // top-left corner
  float width = 0, height = 0;

  constexpr float Right() const { return x + width; }
  constexpr float Bottom() const { return y + height; }
  constexpr Vec2 Min() const { return {x, y}; }
  constexpr Vec2 Size() const { return {width, height}; }
  // Half-open, so two touching rectangles never both contain a point on their seam.
  constexpr bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace bv
