/*
 * Turns a level image into a grid of cells holding what the game would make of each pixel, then
 * draws that grid as an enlarged picture. ReadLevel fixes the grid size first and then fills the
 * cells by palette lookup or by brightness; the palette has to be read before the colour grid that
 * searches it. RenderPreview works from that reading alone, and needs the same options so that
 * legend and bricks agree. Image rows count up from the bottom while cell rows count down from the
 * top, so the readers flip between them.
 */
#include "tools/level_tool_preview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>

#include "game/content/map_rules.h"
#include "tools/level_text.h"

namespace bv::leveltext {
namespace {

// ---- Reading, by the game's rules ----

void ReadPalette(const Image& map, LevelReading& out) {
  // Needs a height of at least 2, which ReadLevel checks, because the value row is h - 2. Colours
  // and values are pushed together, so one index serves both lists even when transparent entries
  // are skipped. An alpha byte of 128 reads as 50.
  const int w = map.Width(), h = map.Height();
  for (int x = 0; x < w; ++x) {
    Color p = map.Pixel(x, h - 1);
    if (p.a == 0) continue;
    out.paletteColours.push_back({p.r, p.g, p.b, 1});
    out.paletteValues.push_back(ValueFromAlpha(map.PixelBytes(x, h - 2)[3]));
  }
  out.unbreakableColour = map.Pixel(w - 1, h - 1);
  // A brick pixel is never fully transparent, so a transparent top-right pixel marks nothing.
  out.hasUnbreakable = out.unbreakableColour.a != 0;
}

void ReadColourGrid(const Image& map, const Image* movement, const PreviewOptions& o, LevelReading& out) {
  for (int r = 0; r < out.rows; ++r) {
    // With a map 12 high there are 10 grid rows: cell row 0 takes y = 9, just below the value row
    // at y = 10.
    const int y = out.rows - 1 - r;
    for (int x = 0; x < out.width; ++x) {
      PreviewCell& cell = out.cells[static_cast<size_t>(r * out.width + x)];
      const Color p = map.Pixel(x, y);
      if (p.a == 0) continue;
      cell.brick = true;
      cell.colour = p;
      // Tested before the palette search, since the same colour can be in the palette too. Such a
      // brick gets neither counter nor movement.
      if (out.hasUnbreakable && p == out.unbreakableColour) {
        cell.unbreakable = true;
        continue;
      }
      int k = -1;
      // The search doesn't stop at a match, so when a colour occurs twice in the palette the later
      // entry's value counts.
      for (size_t i = 0; i < out.paletteColours.size(); ++i)
        if (out.paletteColours[i] == p) k = static_cast<int>(i);
      cell.offPalette = k < 0;
      const size_t index = static_cast<size_t>(std::max(k, 0));
      // An unmatched colour uses entry 0, and an empty palette counts as value 0. A value of 50
      // with a damageMin of 10 gives a counter of 40; nothing keeps the result above zero.
      cell.counter = (index < out.paletteValues.size() ? out.paletteValues[index] : 0) - o.damageMin;
      if (movement) cell.move = maprules::MovementAt(*movement, x, y);
    }
  }
}

void ReadBrightnessGrid(const Image& map, const PreviewOptions& o, LevelReading& out) {
  // The range always holds 0.5, so a map of bright bricks only never reaches the top counter.
  float lo = 0.5f, hi = 0.5f;
  // The whole map is scanned before any counter is computed, because each counter depends on the
  // final range. Bricks of brightness 0.6 and 0.9 give a range of 0.5 to 0.9.
  for (int y = 0; y < out.rows; ++y)
    for (int x = 0; x < out.width; ++x) {
      const Color p = map.Pixel(x, y);
      if (p.a == 0) continue;
      lo = std::min(lo, p.Brightness());
      hi = std::max(hi, p.Brightness());
    }
  for (int r = 0; r < out.rows; ++r)
    for (int x = 0; x < out.width; ++x) {
      const Color p = map.Pixel(x, out.rows - 1 - r);
      if (p.a == 0) continue;
      PreviewCell& cell = out.cells[static_cast<size_t>(r * out.width + x)];
      cell.brick = true;
      cell.colour = p;
      cell.counter = maprules::BrightnessCounter(p.Brightness(), lo, hi, {o.minDamage, o.maxDamage}, o.inverse);
    }
}

// ---- Drawing ----

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb kBackground = {18, 20, 28};
constexpr Rgb kField = {30, 34, 46};
constexpr Rgb kFieldLine = {46, 52, 68};
constexpr Rgb kUnbreakable = {64, 64, 64};
constexpr Rgb kHatch = {150, 150, 150};
constexpr Rgb kOffPalette = {255, 0, 255};
constexpr Rgb kDark = {20, 20, 20};
constexpr Rgb kLight = {250, 250, 250};

// 3x5 digits and a minus sign, one row a byte, the top row first, bit 2 the left column.
constexpr std::array<std::array<uint8_t, 5>, 11> kGlyphs = {{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 1, 1, 1},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
    {0, 0, 7, 0, 0},
}};

// 7x7 arrows, bit 6 the left column: straight up and up-right; the others are quarter turns.
constexpr std::array<uint8_t, 7> kArrowUp = {0x08, 0x1C, 0x2A, 0x08, 0x08, 0x08, 0x08};
// The low bits are the right-hand columns: 0x0F fills the four rightmost pixels of the top row,
// and 0x40 is the shaft's end at the bottom left.
constexpr std::array<uint8_t, 7> kArrowUpRight = {0x0F, 0x03, 0x05, 0x09, 0x10, 0x20, 0x40};

// An opaque RGBA pixel buffer with y running down. All drawing ends in Plot, which drops pixels
// outside the canvas, so shapes may overlap its edge.
class Canvas {
 public:
  Canvas(int w, int h, Rgb fill) : w_(w), h_(h), bytes_(static_cast<size_t>(w * h * 4)) { Fill(0, 0, w, h, fill); }

  void Plot(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const size_t i = static_cast<size_t>((y * w_ + x) * 4);
    bytes_[i] = c[0], bytes_[i + 1] = c[1], bytes_[i + 2] = c[2], bytes_[i + 3] = 255;
  }
  void Fill(int x, int y, int w, int h, Rgb c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Plot(i, j, c);
  }
  void Frame(int x, int y, int size, int thickness, Rgb c) {
    Fill(x, y, size, thickness, c);
    Fill(x, y + size - thickness, size, thickness, c);
    Fill(x, y, thickness, size, c);
    Fill(x + size - thickness, y, thickness, size, c);
  }
  // Moves the pixels out, so this must be the last call: Plot checks only the stored size and
  // would then write into an emptied buffer.
  Image Take() { return Image::FromRgba8(w_, h_, std::move(bytes_)); }

 private:
  int w_, h_;
  std::vector<uint8_t> bytes_;
};

Rgb ToRgb(const Color& c) {
  // Clamping comes before the cast because a value over 1 would wrap round in a byte.
  auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b)};
}

Rgb TextColourOn(const Color& c) { return c.Brightness() > 0.55f ? kDark : kLight; }

// The counter, centred in the cell; the digits shrink rather than spill over the edge.
void DrawCounter(Canvas& cv, int x0, int y0, int cs, int32_t value, Rgb colour) {
  const std::string text = std::to_string(value);
  const int n = static_cast<int>(text.size());
  // A glyph is 3 units wide plus a gap of 1, with no gap after the last. In a 32-pixel cell "100"
  // takes 22 pixels at scale 2, but "-100" would take 30, over the limit of 28, so it drops to
  // scale 1.
  int scale = std::max(1, cs / 16);
  while (scale > 1 && n * 4 * scale - scale > cs - 4) --scale;
  const int width = n * 4 * scale - scale;
  int x = x0 + (cs - width) / 2;
  const int y = y0 + (cs - 5 * scale) / 2;
  for (char ch : text) {
    const auto& glyph = kGlyphs[ch == '-' ? 10 : static_cast<size_t>(ch - '0')];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (glyph[static_cast<size_t>(row)] & (4 >> col))
          cv.Fill(x + col * scale, y + row * scale, scale, scale, colour);
    x += 4 * scale;
  }
}

// Drawn in the cell's top left corner, 2 pixels in, so the centred counter keeps the middle.
void DrawArrow(Canvas& cv, int x0, int y0, int cs, MoveKind kind, Rgb colour) {
  if (kind == MoveKind::Static) return;
  const bool diagonal = kind == MoveKind::ForRight || kind == MoveKind::BackRight || kind == MoveKind::BackLeft ||
                        kind == MoveKind::ForLeft;
  int turns = 0;  // quarter turns clockwise from up (Forward) or up-right (ForRight)
  switch (kind) {
    case MoveKind::Right:
    case MoveKind::BackRight:
      turns = 1;
      break;
    case MoveKind::Back:
    case MoveKind::BackLeft:
      turns = 2;
      break;
    case MoveKind::Left:
    case MoveKind::ForLeft:
      turns = 3;
      break;
    default:
      break;
  }
  const auto& glyph = diagonal ? kArrowUpRight : kArrowUp;
  const int scale = std::max(1, cs / 32);
  for (int row = 0; row < 7; ++row)
    for (int col = 0; col < 7; ++col) {
      int r = row, c = col;
      // Works backwards from the target pixel. For Right, target (3, 6) comes from (0, 3), the tip
      // of the up arrow. The pair holds copies, so r isn't overwritten before it is used.
      for (int t = 0; t < turns; ++t) std::tie(r, c) = std::make_pair(6 - c, r);  // source of the turned pixel
      if (glyph[static_cast<size_t>(r)] & (0x40 >> c))
        cv.Fill(x0 + 2 + col * scale, y0 + 2 + row * scale, scale, scale, colour);
    }
}

void DrawUnbreakable(Canvas& cv, int x, int y, int cs) {
  cv.Fill(x + 1, y + 1, cs - 2, cs - 2, kUnbreakable);
  const int t = std::max(1, cs / 16);
  for (int i = 3; i < cs - 3; ++i) {
    cv.Fill(x + i, y + i, t, t, kHatch);
    // The shift by t - 1 makes this stroke mirror the first: with 32-pixel cells, columns 3 and 4
    // on the left pair with 27 and 28 on the right.
    cv.Fill(x + cs - 1 - i - (t - 1), y + i, t, t, kHatch);
  }
}

// Paints from back to front, so text and arrow stay on top. The one-pixel inset leaves the cell's
// grid line visible.
void DrawBrick(Canvas& cv, const PreviewCell& cell, int x, int y, int cs) {
  if (cell.unbreakable) return DrawUnbreakable(cv, x, y, cs);
  cv.Fill(x + 1, y + 1, cs - 2, cs - 2, ToRgb(cell.colour));
  if (cell.offPalette) cv.Frame(x + 1, y + 1, cs - 2, 2, kOffPalette);
  const Rgb text = TextColourOn(cell.colour);
  DrawCounter(cv, x, y, cs, cell.counter, text);
  DrawArrow(cv, x, y, cs, cell.move, text);
}

// Breakable palette entries with the counter their bricks get, then the unbreakable swatch
// at the right end, where the map keeps it.
void DrawLegend(Canvas& cv, const LevelReading& level, const PreviewOptions& o, int x0, int y0, int cs) {
  int slot = 0;
  for (size_t i = 0; i < level.paletteColours.size(); ++i) {
    // The rightmost palette entry is normally in the list as well, and is skipped here because it
    // gets its own swatch below. Counting slots apart from i closes the gap this leaves.
    if (level.hasUnbreakable && level.paletteColours[i] == level.unbreakableColour) continue;
    PreviewCell swatch;
    swatch.colour = level.paletteColours[i];
    swatch.counter = level.paletteValues[i] - o.damageMin;
    DrawBrick(cv, swatch, x0 + slot++ * cs, y0, cs);
  }
  if (level.hasUnbreakable) DrawUnbreakable(cv, x0 + (level.width - 1) * cs, y0, cs);
}

}  // namespace

// The movement map may be null, and is ignored for a brightness level. Cells are allocated before
// the readers run because they index straight into them.
LevelReading ReadLevel(const Image& map, const Image* movement, const PreviewOptions& o) {
  LevelReading out;
  out.width = map.Width();
  if (o.brightness) {
    out.rows = map.Height();
  } else if (map.Height() >= 2) {
    // The top two rows are palette and values, not bricks. A colour map lower than that skips this
    // branch and gets no palette.
    out.rows = map.Height() - 2;
    ReadPalette(map, out);
  }
  out.cells.resize(static_cast<size_t>(out.width * out.rows));
  if (o.brightness)
    ReadBrightnessGrid(map, o, out);
  else
    ReadColourGrid(map, movement, o, out);
  return out;
}

Image RenderPreview(const LevelReading& level, const PreviewOptions& o, int cs) {
  const int margin = std::max(4, cs / 4);
  const bool legend = !o.brightness && (!level.paletteColours.empty() || level.hasUnbreakable);
  // The grid moves down only when there is a legend. With 32-pixel cells the margin is 8, so the
  // grid starts at 48 with a legend and at 8 without.
  const int gridTop = margin + (legend ? cs + margin : 0);
  Canvas cv(level.width * cs + 2 * margin, gridTop + level.rows * cs + margin, kBackground);
  if (legend) DrawLegend(cv, level, o, margin, margin, cs);
  for (int r = 0; r < level.rows; ++r)
    for (int x = 0; x < level.width; ++x) {
      const int px = margin + x * cs, py = gridTop + r * cs;
      // Field and grid line are drawn for empty cells too, and before the brick, which would
      // otherwise be covered.
      cv.Fill(px, py, cs, cs, kField);
      cv.Frame(px, py, cs, 1, kFieldLine);
      const PreviewCell& cell = level.At(x, r);
      if (cell.brick) DrawBrick(cv, cell, px, py, cs);
    }
  return cv.Take();
}

}  // namespace bv::leveltext
