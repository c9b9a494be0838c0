/*
 * Works out the window's area from the displays, a saved placement and a size asked for.
 * ReadPlacement supplies the saved value, PlaceWindow plans from it, SettlePlacement corrects the
 * plan with what the window really got, and WritePlacement puts a placement back into the
 * settings. Areas are the window's inside; the frame around it is counted separately, and
 * KeepFrameOn fits both onto a display.
 */
#include "engine/app/window_placement.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/app/settings_file.h"

namespace bv {
namespace {
constexpr int kMinSide = 160, kMaxSide = 16384, kMaxFrame = 400;

// The right and bottom edges are outside, so a point on the border of two adjoining displays
// belongs to one.
bool Contains(const ScreenArea& a, int x, int y) {
  return x >= a.x && y >= a.y && x < a.x + a.width && y < a.y + a.height;
}

ScreenArea CentredIn(const ScreenArea& d, int w, int h) { return {d.x + (d.width - w) / 2, d.y + (d.height - h) / 2, w, h}; }
}  // namespace

// With 1920x1080 usable, a 30-pixel top frame and no other, the room is 1050 high; h drops to 1040
// and w is 585, unless kMinimumWindowSide is larger. Centring gives y 20, which KeepFrameOn moves
// to 30 so the top frame stays on the display.
ScreenArea FitPortrait(const ScreenArea& usable, const FrameExtents& f) {
  const int roomH = std::max(kMinSide, usable.height - f.top - f.bottom);
  const int roomW = std::max(kMinSide, usable.width - f.left - f.right);
  int h = std::min(roomH, roomW * 16 / 9);
  h = std::max(kMinSide, h - h % 16);  // whole 9:16 steps: 9 by 16 pixels each
  const int w = std::max(h * 9 / 16, std::min(kMinimumWindowSide, roomW));
  return KeepFrameOn(CentredIn(usable, w, h), f, usable);
}

ScreenArea KeepFrameOn(const ScreenArea& inside, const FrameExtents& f, const ScreenArea& d) {
  ScreenArea a = inside;
  // Size is cut before position, because the limits for x and y depend on the final width and
  // height.
  a.width = std::min(a.width, std::max(kMinSide, d.width - f.left - f.right));
  a.height = std::min(a.height, std::max(kMinSide, d.height - f.top - f.bottom));
  // Where a display is too small for even the least window, its top-left corner wins.
  a.x = std::max(std::min(a.x, d.x + d.width - f.right - a.width), d.x + f.left);
  a.y = std::max(std::min(a.y, d.y + d.height - f.bottom - a.height), d.y + f.top);
  return a;
}

WindowPlacement PlaceWindow(const std::vector<ScreenArea>& displays, const std::optional<WindowPlacement>& saved,
                            const std::optional<ScreenArea>& askedSize) {
  const ScreenArea primary = displays.empty() ? ScreenArea{0, 0, 720, 1280} : displays.front();
  // An asked size beats the saved placement and is centred as given, without shrinking to the
  // display.
  if (askedSize) return {CentredIn(primary, askedSize->width, askedSize->height), false};
  WindowPlacement p;
  if (saved) {
    p = *saved;
    for (const ScreenArea& d : displays)
      if (Contains(d, saved->area.x + saved->area.width / 2, saved->area.y + saved->area.height / 2)) {
        p.area = KeepFrameOn(saved->area, saved->frame, d);
        return p;
      }
  }
  // Reached with a save whose centre lies on no display, this replaces only the area; its frame,
  // landing offset and fullscreen flag stay.
  p.area = FitPortrait(primary, p.frame);
  return p;
}

WindowPlacement SettlePlacement(const std::vector<ScreenArea>& displays, const WindowPlacement& planned, int askedX,
                                int askedY, const ScreenArea& actual, const FrameExtents& frame) {
  WindowPlacement p = planned;
  p.frame = frame;
  // Asking for x 100 and landing at 108 gives 8. The area keeps the planned position and takes
  // only its size from the actual window.
  p.landX = actual.x - askedX;
  p.landY = actual.y - askedY;
  p.area.width = actual.width;
  p.area.height = actual.height;
  const ScreenArea* on = displays.empty() ? nullptr : &displays.front();
  for (const ScreenArea& d : displays)
    if (Contains(d, planned.area.x + planned.area.width / 2, planned.area.y + planned.area.height / 2)) on = &d;
  if (on) p.area = KeepFrameOn(p.area, frame, *on);
  return p;
}

std::optional<WindowPlacement> ReadPlacement(const SettingsFile& file) {
  const auto x = file.GetInt("window-x"), y = file.GetInt("window-y");
  const auto w = file.GetInt("window-width"), h = file.GetInt("window-height");
  if (!x || !y || !w || !h) return std::nullopt;
  if (*w < kMinSide || *h < kMinSide || *w > kMaxSide || *h > kMaxSide) return std::nullopt;
  // Negative positions are valid, since a display may lie left of or above the primary one. These
  // bounds also keep the casts to int below in range.
  if (*x < -kMaxSide * 4 || *x > kMaxSide * 4 || *y < -kMaxSide * 4 || *y > kMaxSide * 4) return std::nullopt;
  WindowPlacement p;
  p.area = {static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*w), static_cast<int>(*h)};
  p.fullscreen = file.GetInt("fullscreen").value_or(0) == 1;
  // A frame no manager draws (beyond a sane size) reads as unknown: the allowance again.
  const auto l = file.GetInt("window-frame-left"), t = file.GetInt("window-frame-top");
  const auto r = file.GetInt("window-frame-right"), b = file.GetInt("window-frame-bottom");
  auto sane = [](const auto& v) { return v && *v >= 0 && *v <= kMaxFrame; };
  // The four sides count only together; one absent or out of range leaves the whole frame at its
  // default.
  if (sane(l) && sane(t) && sane(r) && sane(b))
    p.frame = {static_cast<int>(*l), static_cast<int>(*t), static_cast<int>(*r), static_cast<int>(*b)};
  const auto lx = file.GetInt("window-land-x"), ly = file.GetInt("window-land-y");
  if (lx && ly && std::abs(*lx) <= kMaxFrame && std::abs(*ly) <= kMaxFrame) {
    p.landX = static_cast<int>(*lx);
    p.landY = static_cast<int>(*ly);
  }
  return p;
}

// Changes only the settings in memory; the caller has to save them. The keys must match those
// ReadPlacement asks for.
void WritePlacement(SettingsFile& file, const WindowPlacement& p) {
  file.Set("window-x", std::to_string(p.area.x));
  file.Set("window-y", std::to_string(p.area.y));
  file.Set("window-width", std::to_string(p.area.width));
  file.Set("window-height", std::to_string(p.area.height));
  file.Set("fullscreen", p.fullscreen ? "1" : "0");
  file.Set("window-frame-left", std::to_string(p.frame.left));
  file.Set("window-frame-top", std::to_string(p.frame.top));
  file.Set("window-frame-right", std::to_string(p.frame.right));
  file.Set("window-frame-bottom", std::to_string(p.frame.bottom));
  file.Set("window-land-x", std::to_string(p.landX));
  file.Set("window-land-y", std::to_string(p.landY));
}

}  // namespace bv
