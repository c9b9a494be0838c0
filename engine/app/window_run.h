#pragma once
// The windowed run: an SDL window with a GL 3.3 core context, the mouse (or a touch) as the
// finger, Escape as the back button, and the engine's fixed ticks kept in step with real
// time. Runs with a display, under Xvfb, or with no display through SDL_VIDEODRIVER=offscreen.
#include <functional>
#include <string>

#include "engine/app/engine.h"

namespace bv {

struct WindowOptions {
  int width = 720;  // window size in screen coordinates: portrait by default
  int height = 1280;
  std::string title = "Brick Volley";
  // 0: run in real time until the window is closed or the game quits. N > 0: run exactly N
  // ticks, each one drawn, as fast as the machine goes (for screenshots and benchmarks).
  long frames = 0;
  // With frames > 0: the last frame is written here as PNG (the window stays hidden).
  std::string screenshotPath;
  bool vsync = true;
  // When drawing falls behind, up to this many ticks run per drawn frame; time beyond that
  // is dropped, so a slow machine plays slower rather than stalling.
  int maxTicksPerFrame = 5;
  // Called at the start of every tick, after the window wrote that tick's input: a place to
  // record input or to add to it.
  std::function<void(Engine&, Input&)> onTickInput;
  // Called after every frame that was drawn and shown.
  std::function<void(Engine&)> onFrame;
};

// Installs a GlRenderer and an input feeder in `engine` for the run and removes both before
// returning. Returns 0; or 1 when no window or GL context could be made or the screenshot
// could not be written (one line on stderr says why and what to do).
// In a browser a real-time run never returns: the page's animation frames drive it from
// then on, after this call's stack is gone, so `engine` and `options` must be static or on
// the heap there.
int RunWindowed(Engine& engine, const WindowOptions& options);

}  // namespace bv
