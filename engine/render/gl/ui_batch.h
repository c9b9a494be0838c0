#pragma once
// The UI of a frame as one list of screen-space quads (four vertices each): rects
// (optionally rounded) and glyphs in drawing order, so the whole UI goes out in a single draw. No GL here.
#include <vector>

#include "engine/core/color.h"
#include "engine/render/gl/glyph_atlas.h"
#include "engine/ui/rect.h"

namespace bv {

class Scene;

struct UiVertex {
  float pos[2];  // screen pixels, origin top-left
  float uv[2];   // atlas coordinates (glyphs)
  float color[4];
  float localHalf[4];   // rects: offset from the rect's centre, and its half size
  float radiusMode[2];  // rects: corner radius; mode 0 rect, 1 glyph
};

class UiBatch {
 public:
  // Rebuilds the list from every active canvas of the scene.
  void Build(Scene& scene, GlyphAtlas& atlas, int screenWidth, int screenHeight);

  void Clear() {
    vertices_.clear();
    glyphs_ = 0;
  }
  // Rects are in screen pixels, origin top-left.
  void AddRect(const Rect& r, Color c, float cornerRadius = 0);
  // `alignX`, `alignY`: 0 left/top, 0.5 centre, 1 right/bottom, within `box`.
  void AddText(GlyphAtlas& atlas, const Rect& box, std::string_view utf8, float fontPixels, Color c, float alignX,
               float alignY, bool bold);

  const std::vector<UiVertex>& Vertices() const { return vertices_; }
  int GlyphCount() const { return glyphs_; }

 private:
  std::vector<UiVertex> vertices_;
  int glyphs_ = 0;
};

}  // namespace bv
