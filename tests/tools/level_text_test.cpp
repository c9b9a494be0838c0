/*
 * Builds levels from short text sources and checks the images, values and error lines that come
 * out. BuildLevel gives back a level or a list of errors; a level's images go through a PNG file
 * before their pixels are compared, and GameValue reads palette values without using the tool's
 * own conversion. Three tests share kSmallSource, so a change to its text must be carried into the
 * expectations of each.
 */
#include "tools/level_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>

namespace bv::leveltext {
namespace {

namespace fs = std::filesystem;
using Rgba = std::array<uint8_t, 4>;

// Writes the image out and reads it back, so the checks see what the game will see.
Image ThroughFile(const Image& image, const std::string& name) {
  // The process id keeps simultaneous test runs from overwriting each other's file.
  const fs::path file =
      fs::path(::testing::TempDir()) / ("bv_level_text_" + std::to_string(::getpid()) + "_" + name + ".png");
  std::string error;
  EXPECT_TRUE(SavePng(image, file, &error)) << error;
  ImageLoadResult loaded = LoadPng(file);
  fs::remove(file);
  EXPECT_TRUE(loaded.image) << loaded.error;
  // A failed load has already failed the test above; the empty image avoids dereferencing a result
  // that is not there.
  return loaded.image ? *loaded.image : Image();
}

// The game's reading of a value-row pixel, written out here rather than taken from the tool.
int32_t GameValue(const Image& map, int x) {
  // The fraction is cut off before rounding to a multiple of 5: alpha byte 21 is 8.2 percent, so
  // 8, remainder 3, value 10; byte 20 is 7.8 percent, so 7, remainder 2, value 5.
  const auto v = static_cast<int32_t>(map.Pixel(x, map.Height() - 2).a * 100.0f);
  const int32_t q = v / 5, r = v - 5 * q;
  return 5 * q + (r > 2 ? 5 : 0);
}

// Cells read the same with or without spaces between them, as in the last grid row. Eight columns
// is the least a grid with movement may have.
constexpr const char* kSmallSource = R"(# two colours, an unbreakable peg and two movers
name: tiny
padding: 3
palette:
  r = #e05050 10     # red
  b=#5080e0 35
unbreakable: X = #404040
grid:
  r r b . . . . r
  . b X . . . . b
  rr.. ..r.
movement:
  L . . . . . . c
  . e . . . . . .
  . . . . . . . .
)";

TEST(LevelSource, ColourMapFollowsTheGameLayout) {
  BuildResult r = BuildLevel(kSmallSource, "tiny.txt");
  ASSERT_TRUE(r.level) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_EQ(r.level->padding, 3);
  const Image map = ThroughFile(r.level->levelMap, "map");
  ASSERT_EQ(map.Width(), 8);
  ASSERT_EQ(map.Height(), 5);  // three grid rows under the palette and value rows

  const Rgba red = {0xe0, 0x50, 0x50, 255}, blue = {0x50, 0x80, 0xe0, 255}, grey = {0x40, 0x40, 0x40, 255};
  // The grid check compares all four bytes, so an empty cell must come back from the PNG with zero
  // colour as well as zero alpha.
  const Rgba clear = {0, 0, 0, 0};
  // Palette row: the colours from the left, then transparent up to the unbreakable colour.
  EXPECT_EQ(map.PixelBytes(0, 4), red);
  EXPECT_EQ(map.PixelBytes(1, 4), blue);
  for (int x = 2; x < 7; ++x) EXPECT_EQ(map.PixelBytes(x, 4)[3], 0) << x;
  EXPECT_EQ(map.PixelBytes(7, 4), grey);
  EXPECT_EQ(GameValue(map, 0), 10);
  EXPECT_EQ(GameValue(map, 1), 35);

  // Grid, y from the bottom: the source's last row is y = 0.
  const std::array<std::array<Rgba, 8>, 3> expected = {{
      {red, red, clear, clear, clear, clear, red, clear},
      {clear, blue, grey, clear, clear, clear, clear, blue},
      {red, red, blue, clear, clear, clear, clear, red},
  }};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(map.PixelBytes(x, y), expected[static_cast<size_t>(y)][static_cast<size_t>(x)]) << x << "," << y;
}

TEST(LevelSource, MovementMapMarksEachBrickWithItsReferenceColour) {
  BuildResult r = BuildLevel(kSmallSource, "tiny.txt");
  ASSERT_TRUE(r.level && r.level->movementMap);
  const Image move = ThroughFile(*r.level->movementMap, "move");
  ASSERT_EQ(move.Width(), 8);
  ASSERT_EQ(move.Height(), 5);
  const int top = 4, w = 8;
  // The reference pixels at the places the game reads them, all opaque and all different.
  const std::array<int, 8> refX = {0, 1, 2, 3, w - 2, w - 3, w - 1, w - 4};
  // Each pair is compared once. A brick's kind is found by matching its pixel to these, so two
  // kinds sharing a colour could not be told apart; with fewer than 8 columns the two groups of
  // four would overlap.
  for (size_t i = 0; i < refX.size(); ++i) {
    EXPECT_EQ(move.PixelBytes(refX[i], top)[3], 255) << i;
    for (size_t j = 0; j < i; ++j)
      EXPECT_NE(move.PixelBytes(refX[i], top), move.PixelBytes(refX[j], top)) << i << " " << j;
  }
  // The first of three source rows is y = 2, the second y = 1. The 'e' in the second row and
  // column is therefore pixel (1, 1), and its reference sits at x = 8 - 3 = 5.
  EXPECT_EQ(move.PixelBytes(0, 2), move.PixelBytes(0, top));      // L: Left
  EXPECT_EQ(move.PixelBytes(7, 2), move.PixelBytes(w - 1, top));  // c: BackRight
  EXPECT_EQ(move.PixelBytes(1, 1), move.PixelBytes(w - 3, top));  // e: ForRight
  // Static cells, bricks or not, are transparent, which no reference colour is.
  for (auto [x, y] : std::array<std::pair<int, int>, 4>{{{1, 2}, {2, 1}, {0, 0}, {4, 1}}})
    EXPECT_EQ(move.PixelBytes(x, y)[3], 0);
}

TEST(LevelSource, BrightnessPictureHasNoPaletteRows) {
  // Cells may be colour literals as well as symbols, and a palette entry needs no value in this
  // mode. Without a name line the level is named after the file, less its extension.
  BuildResult r = BuildLevel(R"(mode: brightness
inverse: yes
palette:
  w = #ffffff
picture:
  #102030 . w
  w w #000001
)",
                             "pic.txt");
  ASSERT_TRUE(r.level) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_EQ(r.level->name, "pic");
  EXPECT_TRUE(r.level->inverse);
  EXPECT_FALSE(r.level->movementMap);
  const Image map = ThroughFile(r.level->levelMap, "pic");
  ASSERT_EQ(map.Width(), 3);
  ASSERT_EQ(map.Height(), 2);
  EXPECT_EQ(map.PixelBytes(0, 1), (Rgba{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(map.PixelBytes(1, 1)[3], 0);
  EXPECT_EQ(map.PixelBytes(2, 1), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(map.PixelBytes(2, 0), (Rgba{0, 0, 1, 255}));
}

TEST(LevelValues, AlphaBytesReadAsTheGameReadsThem) {
  // Several bytes share one value: 26 and 21 both give 10. Byte 7 is 2.7 percent, cut to 2, and so
  // reads as 0 although the pixel is not fully transparent.
  const std::array<std::pair<uint8_t, int32_t>, 9> cases = {
      {{255, 100}, {204, 80}, {128, 50}, {51, 20}, {26, 10}, {21, 10}, {20, 5}, {12, 5}, {7, 0}}};
  for (auto [alpha, value] : cases) EXPECT_EQ(ValueFromAlpha(alpha), value) << int(alpha);
}

TEST(LevelValues, EveryStorableValueRoundTripsAndOthersAreRefused) {
  for (int32_t v = 0; v <= 100; v += 5) {
    std::optional<uint8_t> a = AlphaForValue(v);
    ASSERT_TRUE(a) << v;
    EXPECT_EQ(ValueFromAlpha(*a), v);
  }
  // 105 and 150 are multiples of 5 but lie above 100, which the largest alpha byte already stands
  // for.
  for (int32_t v : {-5, 3, 7, 101, 105, 150}) EXPECT_FALSE(AlphaForValue(v)) << v;
}

TEST(LevelSource, ErrorsNameTheFileAndLine) {
  const std::string head = "palette:\n  r = #e05050 10\n";  // lines 1-2
  const std::string row8 = "  r r r r r r r r\n";
  struct Case {
    const char* what;
    std::string text;
    std::string where;
    std::string says;
  };
  // A grid needs one column more than the palette has colours, because the game takes the top
  // right pixel as the unbreakable colour. Two colours thus need 3 columns, and the one-colour
  // cases pad their row with an empty cell.
  const std::vector<Case> cases = {
      {"unknown symbol", head + "grid:\n  r r\n  r k\n", "bad.txt:5:", "unknown symbol 'k'"},
      {"ragged rows", head + "grid:\n  r r r\n  r r\n", "bad.txt:5:", "2 cells"},
      {"value not a multiple of 5", "palette:\n  r = #e05050 12\ngrid:\n  r .\n", "bad.txt:2:", "cannot be stored"},
      {"value above 100", "palette:\n  r = #e05050 120\ngrid:\n  r .\n", "bad.txt:2:", "cannot be stored"},
      {"movement grid of another height", head + "grid:\n" + row8 + row8 + "movement:\n  L . . . . . . .\n",
       "bad.txt:7:", "1 rows, the grid has 2"},
      {"movement rows of another width", head + "grid:\n" + row8 + "movement:\n  L . . . . . .\n",
       "bad.txt:6:", "7 cells"},
      {"movement on a narrow grid", head + "grid:\n  r r r\nmovement:\n  L . .\n", "bad.txt:5:", "at least 8"},
      {"movement on an empty cell", head + "grid:\n  . r r r r r r r\nmovement:\n  L . . . . . . .\n",
       "bad.txt:6:", "no brick"},
      {"palette wider than the grid", "palette:\n  r = #e05050 10\n  b = #5080e0 20\ngrid:\n  r b\n",
       "bad.txt:4:", "needs 3"},
      {"repeated colour", head + "  b = #e05050 20\ngrid:\n  r b .\n", "bad.txt:3:", "already used"},
      {"value missing in colour mode", "palette:\n  r = #e05050\ngrid:\n  r .\n", "bad.txt:2:", "no value"},
      {"unknown key", head + "size: 3\n", "bad.txt:3:", "unknown key"},
      {"row outside a block", "  r r r\n", "bad.txt:1:", "expected 'key: value'"},
  };
  for (const Case& c : cases) {
    BuildResult r = BuildLevel(c.text, "bad.txt");
    EXPECT_FALSE(r.level) << c.what;
    ASSERT_FALSE(r.errors.empty()) << c.what;
    bool found = false;
    // One source may give several errors, so all are searched; the place must open the same line
    // that holds the text.
    for (const std::string& e : r.errors)
      found = found || (e.rfind(c.where, 0) == 0 && e.find(c.says) != std::string::npos);
    EXPECT_TRUE(found) << c.what << ": got " << r.errors[0];
  }
}

TEST(LevelSource, StageEntryNamesTheFilesBuilt) {
  BuildResult r = BuildLevel(kSmallSource, "tiny.txt");
  ASSERT_TRUE(r.level);
  // The whole string is compared, so key order and spacing count. InverseDamage is false because
  // the source has no inverse line.
  EXPECT_EQ(
      StageEntryJson(*r.level, "levels"),
      R"({"LevelMap": "levels/tiny.png", "MovementMap": "levels/tiny_move.png", "AllSidePadding": 3, "InverseDamage": false})");
}

}  // namespace
}  // namespace bv::leveltext
