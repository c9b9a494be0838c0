#include <gtest/gtest.h>

#include <array>

#include "tools/level_tool_preview.h"

namespace bv::leveltext {
namespace {

using Rgba = std::array<uint8_t, 4>;

// A map drawn pixel by pixel, y from the bottom, so a test can break the layout on purpose.
struct MapFixture {
  int w, h;
  std::vector<uint8_t> bytes;
  MapFixture(int w_, int h_) : w(w_), h(h_), bytes(static_cast<size_t>(w_ * h_ * 4), 0) {}
  MapFixture& Set(int x, int y, Rgba c) {
    std::copy(c.begin(), c.end(), bytes.begin() + (static_cast<ptrdiff_t>(h - 1 - y) * w + x) * 4);
    return *this;
  }
  Image Build() const { return Image::FromRgba8(w, h, bytes); }
};

constexpr Rgba kRed = {255, 0, 0, 255}, kBlue = {0, 0, 255, 255}, kGreen = {0, 255, 0, 255}, kGrey = {64, 64, 64, 255};

TEST(LevelReading, ColourMapReadsAsTheGameBuildsIt) {
  // Palette red, blue, transparent, green, then the unbreakable grey top right, which the
  // game also lists as the last palette entry. Values by alpha: 255, 128, -, 18.
  MapFixture f(5, 4);
  f.Set(0, 3, kRed).Set(1, 3, kBlue).Set(3, 3, kGreen).Set(4, 3, kGrey);
  f.Set(0, 2, {0, 0, 0, 255}).Set(1, 2, {0, 0, 0, 128}).Set(2, 2, {0, 0, 0, 77}).Set(3, 2, {0, 0, 0, 18});
  f.Set(0, 1, kBlue);              // blue: 50
  f.Set(1, 1, {255, 0, 0, 200});   // red but not opaque: matches nothing, takes entry 0
  f.Set(2, 1, kGrey);              // unbreakable
  f.Set(3, 0, kGreen);             // green: 5
  f.Set(4, 0, {10, 20, 30, 255});  // off the palette
  PreviewOptions o;
  o.damageMin = 5;
  LevelReading level = ReadLevel(f.Build(), nullptr, o);

  ASSERT_EQ(level.rows, 2);
  EXPECT_EQ(level.paletteValues, (std::vector<int32_t>{100, 50, 5, 0}));
  EXPECT_TRUE(level.hasUnbreakable);
  const PreviewCell& blue = level.At(0, 0);
  EXPECT_TRUE(blue.brick && !blue.unbreakable && !blue.offPalette);
  EXPECT_EQ(blue.counter, 45);
  EXPECT_TRUE(level.At(1, 0).offPalette);
  EXPECT_EQ(level.At(1, 0).counter, 95);
  EXPECT_TRUE(level.At(2, 0).unbreakable);
  EXPECT_EQ(level.At(3, 1).counter, 0);  // value 5 less DamageMin 5
  EXPECT_TRUE(level.At(4, 1).offPalette);
  EXPECT_FALSE(level.At(3, 0).brick);
}

TEST(LevelReading, RepeatedColoursFollowTheGamesOrder) {
  // Two palette entries of one colour: the right-hand one wins. The same colour top right
  // makes those bricks unbreakable even though they match the palette.
  MapFixture f(3, 3);
  f.Set(0, 2, kRed).Set(1, 2, kRed).Set(0, 1, {0, 0, 0, 26}).Set(1, 1, {0, 0, 0, 51});
  f.Set(0, 0, kRed);
  EXPECT_EQ(ReadLevel(f.Build(), nullptr, {}).At(0, 0).counter, 20);
  f.Set(2, 2, kRed);
  EXPECT_TRUE(ReadLevel(f.Build(), nullptr, {}).At(0, 0).unbreakable);
}

TEST(LevelReading, MovementKindsComeFromTheReferenceRow) {
  const int w = 8;
  MapFixture map(w, 3), move(w, 3);
  map.Set(0, 2, kRed).Set(0, 1, {0, 0, 0, 51});
  const std::array<std::pair<int, MoveKind>, 8> refs = {{{0, MoveKind::Left},
                                                         {1, MoveKind::Right},
                                                         {2, MoveKind::Forward},
                                                         {3, MoveKind::Back},
                                                         {w - 2, MoveKind::ForLeft},
                                                         {w - 3, MoveKind::ForRight},
                                                         {w - 1, MoveKind::BackRight},
                                                         {w - 4, MoveKind::BackLeft}}};
  for (auto [x, kind] : refs) {
    const Rgba c = {static_cast<uint8_t>(30 * x + 10), 100, 200, 255};
    map.Set(x, 0, kRed);
    move.Set(x, 2, c).Set(x, 0, c);
  }
  LevelReading level = ReadLevel(map.Build(), nullptr, {});
  EXPECT_EQ(level.At(0, 0).move, MoveKind::Static);
  Image movement = move.Build();
  level = ReadLevel(map.Build(), &movement, {});
  for (auto [x, kind] : refs) EXPECT_EQ(level.At(x, 0).move, kind) << x;

  // A repeated reference colour gives the kind tested first.
  const Rgba leftColour = {10, 100, 200, 255};
  move.Set(w - 1, 2, leftColour).Set(w - 1, 0, leftColour);
  movement = move.Build();
  EXPECT_EQ(ReadLevel(map.Build(), &movement, {}).At(w - 1, 0).move, MoveKind::Left);
}

TEST(LevelReading, BrightnessCountersSpanTheStageRange) {
  // Brightness 0.2, 0.6 and 1.0 with (10, 30): 30, 20, 10; inverse 10, 20, 30. With only
  // bright bricks the range still starts at 0.5, so no brick reaches 30.
  MapFixture f(3, 1);
  f.Set(0, 0, {51, 51, 51, 255}).Set(1, 0, {153, 153, 153, 255}).Set(2, 0, {255, 255, 255, 255});
  PreviewOptions o;
  o.brightness = true;
  LevelReading level = ReadLevel(f.Build(), nullptr, o);
  ASSERT_EQ(level.rows, 1);
  EXPECT_EQ((std::array{level.At(0, 0).counter, level.At(1, 0).counter, level.At(2, 0).counter}),
            (std::array{30, 20, 10}));
  o.inverse = true;
  level = ReadLevel(f.Build(), nullptr, o);
  EXPECT_EQ((std::array{level.At(0, 0).counter, level.At(1, 0).counter, level.At(2, 0).counter}),
            (std::array{10, 20, 30}));

  MapFixture bright(2, 1);
  bright.Set(0, 0, {204, 204, 204, 255}).Set(1, 0, {255, 255, 255, 255});
  o.inverse = false;
  level = ReadLevel(bright.Build(), nullptr, o);
  EXPECT_EQ(level.At(0, 0).counter, 18);
  EXPECT_EQ(level.At(1, 0).counter, 10);
}

TEST(LevelPreview, DrawsBricksUnbreakablesCountersAndArrows) {
  LevelReading level;
  level.width = 3;
  level.rows = 1;
  level.cells.resize(3);
  level.cells[0] = {.brick = true, .colour = {1, 0, 0, 1}, .counter = 7};
  level.cells[1] = {.brick = true, .unbreakable = true, .colour = {0.25f, 0.25f, 0.25f, 1}};
  level.cells[2] = {.brick = true, .colour = {1, 0, 0, 1}, .counter = 7, .move = MoveKind::Left};
  const int cs = 32;
  Image img = RenderPreview(level, {}, cs);
  const int margin = (img.Width() - 3 * cs) / 2;
  ASSERT_GT(margin, 0);
  // Image::Pixel counts from the bottom; the grid is the last row of cells above the margin.
  const int cellTop = img.Height() - margin - cs;
  auto at = [&](int cell, int dx, int dy) {
    return img.PixelBytes(margin + cell * cs + dx, img.Height() - 1 - (cellTop + dy));
  };
  auto count = [&](int cell, Rgba c) {
    int n = 0;
    for (int dy = 0; dy < cs; ++dy)
      for (int dx = 0; dx < cs; ++dx) n += at(cell, dx, dy) == c;
    return n;
  };
  const Rgba red = {255, 0, 0, 255};
  EXPECT_EQ(at(0, 3, cs - 4), red);  // the brick's colour fills the cell
  EXPECT_GT(count(0, red), cs * cs / 2);
  EXPECT_LT(count(0, red), (cs - 2) * (cs - 2));  // and digits are drawn over it
  EXPECT_EQ(count(1, red), 0);                    // the unbreakable one is grey with a hatch
  EXPECT_NE(at(1, cs / 2, cs / 2), at(1, cs / 2, 4));
  EXPECT_LT(count(2, red), count(0, red));  // the same brick with an arrow
}

}  // namespace
}  // namespace bv::leveltext
