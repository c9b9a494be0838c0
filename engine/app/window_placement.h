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

// The largest window of the phone's 9:16 shape that fits in `usable` with its title bar,
// centred in it.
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
