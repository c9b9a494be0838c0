#pragma once
// Game time advances in fixed ticks; one tick is one frame of the game and holds exactly
// one physics step of the same length, so frame time inside physics callbacks is the step.
#include <cstdint>

namespace bv {

inline constexpr float kTickSeconds = 1.0f / 60.0f;

struct Time {
  uint64_t frame = 0;     // frames run so far; the frame being run while inside a tick
  double now = 0;         // game seconds at the start of the current frame (frame * tick)
  float delta = kTickSeconds;

  // Seconds of game time between the starts of two frames, computed from the frame count
  // so that waits do not drift with accumulated float error.
  static double Between(uint64_t fromFrame, uint64_t toFrame) {
    return static_cast<double>(toFrame - fromFrame) * static_cast<double>(kTickSeconds);
  }
};

}  // namespace bv
