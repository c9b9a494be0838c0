/*
 * Turns UTF-8 text into positioned quads that point into one shared coverage bitmap, rasterising
 * each glyph the first time a font size needs it. Layout picks a font through GetFont, walks the
 * code points, and asks GetGlyph for each; a miss goes to Rasterise, which has Place find room and
 * widens the dirty row range. TakeDirtyRows hands that range to whoever uploads the texels. When
 * room runs out, full_ stays set until BeginFrame resets the atlas, so texture coordinates handed
 * out during a frame stay valid until the next BeginFrame.
 */
#include "engine/render/gl/glyph_atlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/log.h"

namespace bv {
namespace {

// Must stay ascending, since SnapSize takes the first entry that is large enough, and below 1000,
// since GetFont's keys are face * 1000 + size.
constexpr int kBuckets[] = {12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 128};
constexpr int kPad = 1;  // keeps linear filtering from bleeding a neighbour in

// Decodes one UTF-8 code point; malformed input yields U+FFFD and moves on by one byte.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the number of continuation bytes; -1 marks a stray continuation
  // byte or an invalid lead.
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (extra == 0) {
    ++i;
    return b;
  }
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the lead byte's payload bits, then appends six per continuation byte: C3 A9 gives 3,
  // then (3 << 6) | 0x29 = 0xE9.
  uint32_t cp = b & (0x3Fu >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

}  // namespace

struct GlyphAtlas::Font {
  TTF_Font* ttf = nullptr;
  int size = 0;
  int height = 0;
  // Shortcut past the hash lookup. The pointers aim into `glyphs`, whose elements keep their
  // address when the map rehashes, so both must be cleared together.
  std::array<const Glyph*, 128> ascii{};
  std::unordered_map<uint32_t, Glyph> glyphs;
  ~Font() {
    if (ttf) TTF_CloseFont(ttf);
  }
};

GlyphAtlas::GlyphAtlas(std::string regularFontPath, std::string boldFontPath)
    : paths_{std::move(regularFontPath), std::move(boldFontPath)}, texels_(static_cast<size_t>(kSize) * kSize, 0) {}

GlyphAtlas::~GlyphAtlas() {
  // Fonts have to be closed before TTF_Quit; left to the member destructors, they would be closed
  // after it.
  fonts_.clear();
  if (ttfReady_) TTF_Quit();
}

int GlyphAtlas::SnapSize(float pixels) {
  for (int b : kBuckets)
    if (static_cast<float>(b) >= pixels) return b;
  // Larger text uses the biggest bucket and is scaled up: 200 pixels gives 128.
  return kBuckets[std::size(kBuckets) - 1];
}

bool GlyphAtlas::HasFont(FontFace face) { return GetFont(face, 32) != nullptr; }

float GlyphAtlas::LineHeightPerEm(FontFace face) {
  Font* f = GetFont(face, 64);
  return f ? static_cast<float>(f->height) / 64.0f : 1.2f;
}

// Returns the cached font for this face and size, opening it on first use. A failure is remembered
// per face, so it is logged once and not retried with every text; null means nothing can be drawn.
GlyphAtlas::Font* GlyphAtlas::GetFont(FontFace face, int size) {
  int f = static_cast<int>(face);
  auto it = fonts_.find(f * 1000 + size);
  if (it != fonts_.end()) return it->second.get();
  if (openFailed_[f]) return nullptr;
  if (!ttfReady_) {
    if (TTF_Init() != 0) {
      LogEngine("render", std::string("text disabled: SDL_ttf failed to start (") + TTF_GetError() + ")");
      // Without the library neither face can open, so both are marked.
      openFailed_[0] = openFailed_[1] = true;
      return nullptr;
    }
    ttfReady_ = true;
  }
  TTF_Font* ttf = TTF_OpenFont(paths_[f].c_str(), size);
  if (!ttf) {
    LogEngine("render",
              "text disabled: cannot open font " + paths_[f] + " (" + TTF_GetError() + "); install fonts-dejavu-core");
    openFailed_[f] = true;
    return nullptr;
  }
  auto font = std::make_unique<Font>();
  font->ttf = ttf;
  font->size = size;
  font->height = TTF_FontHeight(ttf);
  Font* raw = font.get();
  fonts_.emplace(f * 1000 + size, std::move(font));
  return raw;
}

const Glyph& GlyphAtlas::GetGlyph(Font& font, uint32_t cp) {
  if (cp < 128 && font.ascii[cp]) return *font.ascii[cp];
  auto it = font.glyphs.find(cp);
  if (it == font.glyphs.end()) it = font.glyphs.emplace(cp, Rasterise(font, cp)).first;
  // A glyph refused because the atlas was full is retried after the next reset.
  if (cp < 128 && !full_) font.ascii[cp] = &it->second;
  return it->second;
}

Glyph GlyphAtlas::Rasterise(Font& font, uint32_t cp) {
  Glyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  // Failing here leaves a blank glyph with no advance; the later failures keep the advance, so the
  // text after it still moves along.
  if (TTF_GlyphMetrics32(font.ttf, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return g;
  g.advance = static_cast<float>(advance);
  SDL_Surface* s = TTF_RenderGlyph32_Blended(font.ttf, cp, SDL_Color{255, 255, 255, 255});
  if (!s) return g;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!argb) return g;
  SDL_LockSurface(argb);
  auto alpha = [&](int x, int y) {
    const auto* row = static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch;
    // ARGB8888 keeps alpha in the top byte of the 32-bit value on either byte order. The text is
    // rendered white, so alpha alone carries the coverage.
    return static_cast<uint8_t>(reinterpret_cast<const uint32_t*>(row)[x] >> 24);
  };
  // The surface is a cell of the line's height; keep only the inked box.
  int l = argb->w, r = -1, t = argb->h, b = -1;
  for (int y = 0; y < argb->h; ++y)
    for (int x = 0; x < argb->w; ++x)
      if (alpha(x, y)) {
        l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
      }
  int x = 0, y = 0;
  // r is still -1 when no texel has ink, as for a space: it takes no room in the atlas and only
  // moves the pen.
  if (r >= 0 && Place(r - l + 1, b - t + 1, x, y)) {
    g.visible = true;
    g.width = r - l + 1;
    g.height = b - t + 1;
    // SDL_ttf shifts a glyph with a negative left bearing right by that much.
    g.offsetX = l + std::min(0, minx);
    g.offsetY = t;
    for (int yy = 0; yy < g.height; ++yy)
      for (int xx = 0; xx < g.width; ++xx)
        texels_[static_cast<size_t>(y + yy) * kSize + static_cast<size_t>(x + xx)] = alpha(l + xx, t + yy);
    g.u0 = static_cast<float>(x) / kSize;
    g.v0 = static_cast<float>(y) / kSize;
    g.u1 = static_cast<float>(x + g.width) / kSize;
    g.v1 = static_cast<float>(y + g.height) / kSize;
    // Equal bounds mean an empty range, so it starts at y; taking the minimum with the idle 0
    // would stretch it up to the top row.
    dirtyFirst_ = dirtyFirst_ == dirtyLast_ ? y : std::min(dirtyFirst_, y);
    dirtyLast_ = std::max(dirtyLast_, y + g.height);
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return g;
}

// Packs glyphs left to right on shelves as tall as their tallest glyph. With kPad 1, a first glyph
// 10 wide takes columns 1 to 10 and the next starts at 12, leaving column 11 empty.
bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
  if (shelfX_ + w + kPad > kSize) {
    shelfY_ += shelfHeight_ + kPad;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + kPad > kSize || w + kPad > kSize) {
    if (!full_) LogEngine("render", "glyph atlas full: text starts over next frame");
    full_ = true;
    return false;
  }
  x = shelfX_ + kPad;
  y = shelfY_ + kPad;
  shelfX_ += w + kPad;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

// Fonts stay open; only their glyphs are forgotten. Every row is marked dirty so that the cleared
// texels replace the old ones in the texture too.
void GlyphAtlas::Reset() {
  std::fill(texels_.begin(), texels_.end(), 0);
  for (auto& [key, font] : fonts_) {
    font->glyphs.clear();
    font->ascii.fill(nullptr);
  }
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  dirtyFirst_ = 0;
  dirtyLast_ = kSize;
  full_ = false;
}

void GlyphAtlas::BeginFrame() {
  if (full_) Reset();
}

void GlyphAtlas::TakeDirtyRows(int& first, int& last) {
  first = dirtyFirst_;
  last = dirtyLast_;
  // The range is reported once, so the caller has to upload it before it is lost.
  dirtyFirst_ = dirtyLast_ = 0;
}

TextLayout GlyphAtlas::Layout(FontFace face, std::string_view utf8, float pixels, float align) {
  TextLayout out;
  if (utf8.empty() || pixels <= 0) return out;
  Font* font = GetFont(face, SnapSize(pixels));
  if (!font) return out;
  // Metrics are in bucket pixels: text of 30 pixels uses the 32 bucket and a scale of 0.9375.
  float scale = pixels / static_cast<float>(font->size);
  float lineHeight = static_cast<float>(font->height) * scale;
  struct Line {
    // Index of the line's first quad; its quads end where the next line's begin, so an empty line
    // has none.
    size_t firstQuad;
    float width;
  };
  std::vector<Line> lines{{0, 0}};
  float pen = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = NextCodepoint(utf8, i);
    if (cp == '\n') {
      lines.back().width = pen;
      lines.push_back({out.quads.size(), 0});
      pen = 0;
      // No kerning across a line break.
      prev = 0;
      continue;
    }
    if (prev) pen += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font->ttf, prev, cp)) * scale;
    prev = cp;
    const Glyph& g = GetGlyph(*font, cp);
    if (g.visible) {
      float x0 = pen + static_cast<float>(g.offsetX) * scale;
      float y0 = static_cast<float>(lines.size() - 1) * lineHeight + static_cast<float>(g.offsetY) * scale;
      out.quads.push_back({x0, y0, x0 + static_cast<float>(g.width) * scale, y0 + static_cast<float>(g.height) * scale,
                           g.u0, g.v0, g.u1, g.v1});
    }
    pen += g.advance * scale;
  }
  lines.back().width = pen;
  for (const Line& l : lines) out.width = std::max(out.width, l.width);
  for (size_t k = 0; k < lines.size(); ++k) {
    // Widths are known only now, so alignment is a second pass: a 60 wide line in a 100 wide block
    // moves 20 at align 0.5.
    float shift = (out.width - lines[k].width) * align;
    size_t end = k + 1 < lines.size() ? lines[k + 1].firstQuad : out.quads.size();
    for (size_t q = lines[k].firstQuad; q < end; ++q) {
      out.quads[q].x0 += shift;
      out.quads[q].x1 += shift;
    }
  }
  // Empty lines count, including the one after a trailing newline.
  out.height = static_cast<float>(lines.size()) * lineHeight;
  return out;
}

}  // namespace bv
