#include "engine/app/window_placement.h"

#include <algorithm>
#include <string>

#include "engine/app/settings_file.h"

namespace bv {
namespace {
constexpr int kMinSide = 160, kMaxSide = 16384;

bool Contains(const ScreenArea& a, int x, int y) {
  return x >= a.x && y >= a.y && x < a.x + a.width && y < a.y + a.height;
}

ScreenArea CentredIn(const ScreenArea& d, int w, int h) { return {d.x + (d.width - w) / 2, d.y + (d.height - h) / 2, w, h}; }
}  // namespace

ScreenArea FitPortrait(const ScreenArea& usable) {
  const int roomH = std::max(kMinSide, usable.height - kTitleBarAllowance);
  int h = std::min(roomH, usable.width * 16 / 9);
  h = std::max(kMinSide, h - h % 16);  // whole 9:16 steps: 9 by 16 pixels each
  const int w = std::max(h * 9 / 16, std::min(kMinimumWindowSide, usable.width));
  ScreenArea a = CentredIn(usable, w, h);
  a.y = std::max(a.y, usable.y + kTitleBarAllowance);
  if (a.y + h > usable.y + usable.height) a.y = usable.y + std::max(0, usable.height - h);
  return a;
}

WindowPlacement PlaceWindow(const std::vector<ScreenArea>& displays, const std::optional<WindowPlacement>& saved,
                            const std::optional<ScreenArea>& askedSize) {
  const ScreenArea primary = displays.empty() ? ScreenArea{0, 0, 720, 1280} : displays.front();
  if (askedSize) return {CentredIn(primary, askedSize->width, askedSize->height), false};
  if (saved) {
    const ScreenArea s = saved->area;
    for (const ScreenArea& d : displays) {
      if (!Contains(d, s.x + s.width / 2, s.y + s.height / 2)) continue;
      ScreenArea a = s;
      a.width = std::min(a.width, d.width);
      a.height = std::min(a.height, std::max(kMinSide, d.height - kTitleBarAllowance));
      a.x = std::clamp(a.x, d.x, d.x + d.width - a.width);
      a.y = std::clamp(a.y, d.y, std::max(d.y, d.y + d.height - a.height));
      return {a, saved->fullscreen};
    }
  }
  return {FitPortrait(primary), saved && saved->fullscreen};
}

std::optional<WindowPlacement> ReadPlacement(const SettingsFile& file) {
  const auto x = file.GetInt("window-x"), y = file.GetInt("window-y");
  const auto w = file.GetInt("window-width"), h = file.GetInt("window-height");
  if (!x || !y || !w || !h) return std::nullopt;
  if (*w < kMinSide || *h < kMinSide || *w > kMaxSide || *h > kMaxSide) return std::nullopt;
  if (*x < -kMaxSide * 4 || *x > kMaxSide * 4 || *y < -kMaxSide * 4 || *y > kMaxSide * 4) return std::nullopt;
  WindowPlacement p;
  p.area = {static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*w), static_cast<int>(*h)};
  p.fullscreen = file.GetInt("fullscreen").value_or(0) == 1;
  return p;
}

void WritePlacement(SettingsFile& file, const WindowPlacement& p) {
  file.Set("window-x", std::to_string(p.area.x));
  file.Set("window-y", std::to_string(p.area.y));
  file.Set("window-width", std::to_string(p.area.width));
  file.Set("window-height", std::to_string(p.area.height));
  file.Set("fullscreen", p.fullscreen ? "1" : "0");
}

}  // namespace bv
