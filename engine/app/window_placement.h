#pragma once
// Where the desktop window opens: pure rules over the displays' usable areas (the screen
// less its panels and docks), the place the window had at the end of the last run, and a
// size asked for on the command line. Kept apart from SDL so the rules can be tested.
#include <optional>
#include <vector>

namespace bv {

class SettingsFile;

struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenArea&) const = default;
};

struct WindowPlacement {
  ScreenArea area;  // the window's inside (no title bar), in desktop coordinates
  bool fullscreen = false;
  bool operator==(const WindowPlacement&) const = default;
};

// Room left above the window's inside for its title bar: the usable area holds the frame too.
inline constexpr int kTitleBarAllowance = 40;

// The shortest side a window the player sizes may have. The interface is laid out for 720
// pixels across the screen's shorter side; at three quarters of that its smallest text (a
// line of 26 reference pixels) still has capitals 12 px tall.
inline constexpr int kMinimumWindowSide = 540;

// The largest window of the phone's 9:16 shape that fits in `usable` with its title bar,
// centred in it; on a screen too low for that shape at kMinimumWindowSide across, a window
// that wide (when the screen is), as tall as fits.
ScreenArea FitPortrait(const ScreenArea& usable);

// `displays`: the usable areas, the primary first (none: a plain 720x1280 at 0,0).
// `askedSize`: --size; it wins, centred on the primary display, never fullscreen.
// `saved`: last run's place, kept when its middle lies on a display (a monitor since
// unplugged falls back to the fit), shrunk to that display and moved fully onto it.
// Otherwise: FitPortrait of the primary display.
WindowPlacement PlaceWindow(const std::vector<ScreenArea>& displays, const std::optional<WindowPlacement>& saved,
                            const std::optional<ScreenArea>& askedSize);

// The window's lines of the settings file: window-x, window-y, window-width, window-height,
// fullscreen (0 or 1). Absent or nonsense values read as no saved place.
std::optional<WindowPlacement> ReadPlacement(const SettingsFile& file);
void WritePlacement(SettingsFile& file, const WindowPlacement& placement);

}  // namespace bv
