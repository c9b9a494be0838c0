#pragma once
// Glyphs rasterised once by SDL_ttf into one single-channel texture image, shared by the
// 3D labels and the UI so that all text of a frame can go out in one draw call. Sizes are
// snapped up to a few pixel sizes and scaled down when drawn. No GL here: the renderer
// uploads the rows that changed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bv {

enum class FontFace { Regular, Bold };

struct Glyph {
  bool visible = false;  // false for blanks and for glyphs that could not be made
  int width = 0, height = 0;
  int offsetX = 0;    // from the pen position to the bitmap's left edge
  int offsetY = 0;    // from the top of the line to the bitmap's top edge
  float advance = 0;  // pen movement, pixels
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// One glyph placed by LayoutText: pixels relative to the top-left of the text block, y down.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  float width = 0;   // widest line
  float height = 0;  // lines * line height
};

class GlyphAtlas {
 public:
  // The game's texts take about 2048x120 texels at 720x1280 and 2048x250 at 1440x2560 over
  // menus, panels and play; this holds twice the larger, and starts over when it fills up.
  static constexpr int kSize = 1024;

  // Opens the faces lazily; a font that cannot be opened logs one line and draws nothing.
  GlyphAtlas(std::string regularFontPath, std::string boldFontPath);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // The rasterised font size used for text of `pixels` font size (the em height).
  static int SnapSize(float pixels);

  // Lays out UTF-8 text at a font size of `pixels` (the em height; a line is about 1.2
  // times that). Lines are aligned inside the block: `align` 0 left, 0.5 centre, 1 right.
  TextLayout Layout(FontFace face, std::string_view utf8, float pixels, float align = 0.5f);

  // Call once a frame before laying out: an atlas that filled up last frame starts over.
  void BeginFrame();

  // Texels, kSize x kSize, one byte each (coverage), row 0 at v = 0.
  const std::vector<uint8_t>& Texels() const { return texels_; }
  // Rows written since the last call, as [first, last); empty when first == last.
  void TakeDirtyRows(int& first, int& last);

  bool HasFont(FontFace face);
  // A line's height (ascent to descent) per pixel of font size; about 1.2 for DejaVu Sans.
  float LineHeightPerEm(FontFace face);

 private:
  struct Font;
  Font* GetFont(FontFace face, int size);
  const Glyph& GetGlyph(Font& font, uint32_t codepoint);
  Glyph Rasterise(Font& font, uint32_t codepoint);
  bool Place(int w, int h, int& x, int& y);
  void Reset();

  std::string paths_[2];
  bool openFailed_[2] = {false, false};
  std::unordered_map<int, std::unique_ptr<Font>> fonts_;  // key: face * 1000 + size
  std::vector<uint8_t> texels_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  int dirtyFirst_ = 0, dirtyLast_ = 0;
  bool full_ = false;
  bool ttfReady_ = false;
};

}  // namespace bv
