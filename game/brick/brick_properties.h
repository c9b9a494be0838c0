#pragma once
// A brick's record: its hit counter, its movement and its type. Every brick owns its own
// copy (a template copy copies the record).
#include <cstdint>

namespace bv {

enum class BrickType : int32_t { Normal = 0, Unbreakable = 1 };

enum class BrickMovement : int32_t {
  Static = 0,
  Forward = 1,
  Back = 2,
  Left = 3,
  Right = 4,
  ForRight = 5,
  ForLeft = 6,
  BackRight = 7,
  BackLeft = 8,
};

struct BrickProperties {
  int32_t Damage = 1;  // hits still needed; shown on the brick; may fall below 0
  int32_t MoveDistance = 0;
  BrickMovement MovementType = BrickMovement::Static;
  bv::BrickType BrickType = bv::BrickType::Normal;
};

}  // namespace bv
