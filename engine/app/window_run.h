#pragma once
// The windowed run: an SDL window with a GL 3.3 core context, the mouse (or a touch) as the
// finger, Escape as the back button, and the engine's fixed ticks kept in step with real
// time. F11 and Alt+Enter switch fullscreen on and off (the window's own keys: the game never
// sees them); losing the focus (in a browser, also the page being hidden) sends the game the Pause key. Runs with a display, under Xvfb, or with no display through SDL_VIDEODRIVER=offscreen.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/app/window_placement.h"

namespace bv {

struct WindowOptions {
  int width = 720;  // window size in screen coordinates: portrait by default
  int height = 1280;
  std::string title = "Brick Volley";
  // 0: run in real time until the window is closed or the game quits. N > 0: run exactly N
  // frames, each one drawn, as fast as the machine goes (for screenshots and benchmarks);
  // a frame is one tick, or the game's ticks per frame while it fast-forwards.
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
  // Where the window opens (see window_placement.h); unset: width x height, centred.
  std::optional<WindowPlacement> placement;
  // A PNG for the window's icon; empty or unreadable: the system's default.
  std::string iconPath;
  // Called once as the run ends: the window's last place while not fullscreen, and whether
  // it was fullscreen then, to open it there next time.
  std::function<void(const WindowPlacement&)> onPlacement;
};

// The usable areas of the displays (screen less panels and docks), the primary first;
// empty when the video system cannot start.
std::vector<ScreenArea> UsableDisplayAreas();

// Installs a GlRenderer and an input feeder in `engine` for the run and removes both before
// returning. Returns 0; or 1 when no window or GL context could be made or the screenshot
// could not be written (one line on stderr says why and what to do).
// In a browser a real-time run never returns: the page's animation frames drive it from
// then on, after this call's stack is gone, so `engine` and `options` must be static or on
// the heap there.
int RunWindowed(Engine& engine, const WindowOptions& options);

}  // namespace bv
