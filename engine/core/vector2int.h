#pragma once
// A pair of 32-bit signed integers: grid cells, ranges.
#include <cstdint>

namespace bv {

struct Vector2Int {
  int32_t x = 0, y = 0;
  constexpr bool operator==(const Vector2Int&) const = default;
};

}  // namespace bv
