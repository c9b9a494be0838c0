#pragma once
// Where the desktop window opens: pure rules over the displays' usable areas (the screen
// less its panels and docks), the place the window had at the end of the last run, and a
// size asked for on the command line. Kept apart from SDL so the rules can be tested.
#include <optional>
#include <utility>
#include <vector>

namespace bv {

class SettingsFile;

struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenArea&) const = default;
};

// Room left above the window's inside for its title bar, until the window manager's own
// frame is known: the usable area holds the frame too.
inline constexpr int kTitleBarAllowance = 40;

// What a window manager draws around a window's inside (title bar, borders), in pixels.
struct FrameExtents {
  int left = 0, top = kTitleBarAllowance, right = 0, bottom = 0;
  bool operator==(const FrameExtents&) const = default;
};

struct WindowPlacement {
  WindowPlacement() = default;
  WindowPlacement(ScreenArea a, bool full, FrameExtents f = {}, int lx = 0, int ly = 0)
      : area(a), fullscreen(full), frame(f), landX(lx), landY(ly) {}

  ScreenArea area;  // the window's inside (no title bar), in desktop coordinates
  bool fullscreen = false;
  // As the last run found them: the frame around the inside, and how far a new window's
  // inside lands from the point asked for it (a manager that puts the frame at that point
  // moves the inside by the frame's left and top; with no manager it lands at the point).
  FrameExtents frame;
  int landX = 0, landY = 0;
  bool operator==(const WindowPlacement&) const = default;
};

// The shortest side a window the player sizes may have. The interface is laid out for 720
// pixels across the screen's shorter side; at three quarters of that its smallest text (a
// line of 26 reference pixels) still has capitals 12 px tall.
inline constexpr int kMinimumWindowSide = 540;

// The largest window of the phone's 9:16 shape that fits in `usable` with its frame,
// centred in it; on a screen too low for that shape at kMinimumWindowSide across, a window
// that wide (when the screen is), as tall as fits.
ScreenArea FitPortrait(const ScreenArea& usable, const FrameExtents& frame = {});

// `inside` shrunk and moved so that it lies, frame and all, on `usable`.
ScreenArea KeepFrameOn(const ScreenArea& inside, const FrameExtents& frame, const ScreenArea& usable);

// The point to create the window at, so that its inside lands on `p.area`.
inline std::pair<int, int> AskedPoint(const WindowPlacement& p) { return {p.area.x - p.landX, p.area.y - p.landY}; }

// Once the window is on screen: `planned` corrected by what the window manager did with the
// window asked for at (`askedX`, `askedY`): its inside now at `actual`, framed by `frame`.
// The result's area is where the inside must go so the whole frame lies on its display,
// and its landing offset is the one observed, for the next start to ask right at once.
WindowPlacement SettlePlacement(const std::vector<ScreenArea>& displays, const WindowPlacement& planned, int askedX,
                                int askedY, const ScreenArea& actual, const FrameExtents& frame);

// `displays`: the usable areas, the primary first (none: a plain 720x1280 at 0,0).
// `askedSize`: --size; it wins, centred on the primary display, never fullscreen.
// `saved`: last run's place, kept when its middle lies on a display (a monitor since
// unplugged falls back to the fit), shrunk to that display and moved fully onto it.
// Otherwise: FitPortrait of the primary display.
WindowPlacement PlaceWindow(const std::vector<ScreenArea>& displays, const std::optional<WindowPlacement>& saved,
                            const std::optional<ScreenArea>& askedSize);

// The window's lines of the settings file: window-x, window-y, window-width, window-height,
// fullscreen (0 or 1), and as found by the last run window-frame-left, -top, -right, -bottom
// and window-land-x, -y. Absent or nonsense values read as no saved place (for the frame
// lines: as the allowance above, landing where asked).
std::optional<WindowPlacement> ReadPlacement(const SettingsFile& file);
void WritePlacement(SettingsFile& file, const WindowPlacement& placement);

}  // namespace bv
