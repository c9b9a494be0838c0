/*
 * Checks text layout and glyph caching through the atlas's CPU-side results, quads, texels and
 * dirty rows, without opening a GL window. The first test keeps one atlas for all its steps, so
 * their order matters: the dirty-row checks at its end rely on glyphs that the earlier layouts
 * rasterised. The second builds its own atlas on missing files and reads the engine log instead.
 */
#include "engine/render/gl/glyph_atlas.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"

namespace bv {
namespace {

constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Horizontal extent of one glyph's quad, without the spacing to its neighbours.
float Ink(const TextLayout& l, size_t q) { return l.quads[q].x1 - l.quads[q].x0; }

TEST(GlyphAtlas, LaysOutLinesAlignedAndScaledFromSnappedSizes) {
  GlyphAtlas atlas(kRegular, kBold);
  if (!atlas.HasFont(FontFace::Regular)) GTEST_SKIP() << "DejaVu Sans not installed (fonts-dejavu-core)";

  TextLayout one = atlas.Layout(FontFace::Regular, "Level 12", 40);
  ASSERT_EQ(one.quads.size(), 7u) << "the blank has no quad";
  for (size_t i = 1; i < one.quads.size(); ++i) EXPECT_GT(one.quads[i].x0, one.quads[i - 1].x0);
  EXPECT_NEAR(one.height, 40 * atlas.LineHeightPerEm(FontFace::Regular), 1.0f);

  // 36 px is drawn from the same 40 px glyphs scaled, so everything scales exactly.
  TextLayout smaller = atlas.Layout(FontFace::Regular, "Level 12", 36);
  EXPECT_EQ(GlyphAtlas::SnapSize(36), GlyphAtlas::SnapSize(40));
  EXPECT_NEAR(smaller.width, one.width * 0.9f, 0.01f);
  EXPECT_NEAR(Ink(smaller, 0), Ink(one, 0) * 0.9f, 0.01f);
  EXPECT_EQ(smaller.quads[0].u0, one.quads[0].u0) << "same atlas cell";

  // Two lines: the short one is centred or pushed right inside the block.
  auto lines = [&](float align) { return atlas.Layout(FontFace::Bold, "Clear!\nA", 32, align); };
  TextLayout left = lines(0), centre = lines(0.5f), right = lines(1);
  // Six glyphs of "Clear!" plus the "A"; the line break yields no quad.
  ASSERT_EQ(left.quads.size(), 7u);
  EXPECT_NEAR(left.height, 2 * 32 * atlas.LineHeightPerEm(FontFace::Bold), 1.0f);
  float lineWidth = centre.width;
  float aLeft = left.quads.back().x0, aCentre = centre.quads.back().x0, aRight = right.quads.back().x0;
  EXPECT_GT(aCentre, aLeft + lineWidth * 0.25f);
  // Right alignment shifts the short line by all of the spare width and centring by half of it,
  // hence the factor 2.
  EXPECT_NEAR(aRight - aLeft, 2 * (aCentre - aLeft), 0.5f);
  EXPECT_GT(left.quads.back().y0, left.quads.front().y1 - 1) << "second line below the first";
  EXPECT_EQ(left.quads.front().x0, right.quads.front().x0) << "the widest line does not move";

  // Non-ASCII text draws; broken UTF-8 neither crashes nor stops the rest.
  EXPECT_EQ(atlas.Layout(FontFace::Regular, "\xC3\xA9t\xC3\xA9", 24).quads.size(), 3u);
  // The literal is split because "\xC3b" would be read as one longer hex escape. At least "a" and
  // "b" must survive.
  EXPECT_GE(atlas
                .Layout(FontFace::Regular,
                        "a\xC3"
                        "b\xFF",
                        24)
                .quads.size(),
            2u);

  // Taking the rows also resets the range, so the second call below sees only what the repeated
  // layout added.
  int first = 0, last = 0;
  atlas.TakeDirtyRows(first, last);
  EXPECT_LT(first, last) << "new glyphs mark rows for upload";
  EXPECT_TRUE(std::any_of(atlas.Texels().begin(), atlas.Texels().end(), [](uint8_t t) { return t > 200; }));
  atlas.Layout(FontFace::Regular, "Level 12", 40);
  atlas.TakeDirtyRows(first, last);
  EXPECT_EQ(first, last) << "glyphs already in the atlas are not rasterised again";
}

TEST(GlyphAtlas, MissingFontLogsOnceAndLaysOutNothing) {
  // Emptied before the atlas exists, so the count below covers this atlas alone.
  ClearEngineLines();
  SetLogEcho(false);
  GlyphAtlas atlas("/nonexistent/font.ttf", "/nonexistent/bold.ttf");
  EXPECT_TRUE(atlas.Layout(FontFace::Regular, "12", 32).quads.empty());
  EXPECT_TRUE(atlas.Layout(FontFace::Regular, "34", 48).quads.empty());
  SetLogEcho(true);
  ASSERT_EQ(EngineLines().size(), 1u);
  EXPECT_NE(EngineLines()[0].find("/nonexistent/font.ttf"), std::string::npos);
}

}  // namespace
}  // namespace bv
