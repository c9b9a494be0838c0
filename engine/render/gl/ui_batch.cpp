/*
 * Flattens the UI draw list into one vertex array, four vertices per quad, with rects and glyphs
 * in the order they are to be painted. Build empties the array, then sends each item's image
 * through AddRect and its text through AddText. Both append to the same array, so call order
 * decides what lies on top.
 */
#include "engine/render/gl/ui_batch.h"

#include <algorithm>

#include "engine/scene/scene.h"
#include "engine/ui/ui_layout.h"

namespace bv {
namespace {

void PutColor(float* out, Color c) { out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a; }

float Fraction(HAlign a) { return a == HAlign::Left ? 0.0f : a == HAlign::Center ? 0.5f : 1.0f; }
float Fraction(VAlign a) { return a == VAlign::Top ? 0.0f : a == VAlign::Middle ? 0.5f : 1.0f; }

}  // namespace

void UiBatch::AddRect(const Rect& r, Color c, float cornerRadius) {
  // Also guarantees that the upper bound of the clamp below is above its lower one.
  if (r.width <= 0 || r.height <= 0 || c.a <= 0) return;
  float hw = r.width * 0.5f, hh = r.height * 0.5f;
  // A 100 x 20 rect asked for radius 50 gets 10, a pill shape.
  float radius = std::clamp(cornerRadius, 0.0f, std::min(hw, hh));
  // A pixel beyond the edge lets the shader fade the edge out rather than cut it.
  const float pad = 1.0f;
  // `out` starts zeroed, so the mode stays 0 (rect). The half size leaves out the pad: the
  // shader's distance is 0 on the true edge, giving alpha 0.5, and full transparency is reached
  // half a pixel outside.
  auto v = [&](float sx, float sy) {
    UiVertex out{};
    out.pos[0] = r.x + hw + sx * (hw + pad);
    out.pos[1] = r.y + hh + sy * (hh + pad);
    PutColor(out.color, c);
    out.localHalf[0] = sx * (hw + pad), out.localHalf[1] = sy * (hh + pad);
    out.localHalf[2] = hw, out.localHalf[3] = hh;
    out.radiusMode[0] = radius;
    vertices_.push_back(out);
  };
  // Clockwise on screen from the top left, the same order as the glyph quads below, so one index
  // pattern fits both.
  v(-1, -1), v(1, -1), v(1, 1), v(-1, 1);
}

void UiBatch::AddText(GlyphAtlas& atlas, const Rect& box, std::string_view utf8, float fontPixels, Color c,
                      float alignX, float alignY, bool bold) {
  if (utf8.empty() || c.a <= 0) return;
  TextLayout layout = atlas.Layout(bold ? FontFace::Bold : FontFace::Regular, utf8, fontPixels, alignX);
  // A layout 50 wide in a box of 200 starts 75 in when centred. Text larger than its box gives a
  // negative offset and spills over; nothing is clipped here.
  float ox = box.x + (box.width - layout.width) * alignX;
  float oy = box.y + (box.height - layout.height) * alignY;
  for (const GlyphQuad& q : layout.quads) {
    auto v = [&](float x, float y, float u, float w) {
      UiVertex out{};
      out.pos[0] = ox + x, out.pos[1] = oy + y;
      out.uv[0] = u, out.uv[1] = w;
      PutColor(out.color, c);
      out.radiusMode[1] = 1;
      vertices_.push_back(out);
    };
    v(q.x0, q.y0, q.u0, q.v0), v(q.x1, q.y0, q.u1, q.v0), v(q.x1, q.y1, q.u1, q.v1), v(q.x0, q.y1, q.u0, q.v1);
    ++glyphs_;
  }
}

void UiBatch::Build(Scene& scene, GlyphAtlas& atlas, int screenWidth, int screenHeight) {
  Clear();
  for (const UiDrawItem& item : BuildDrawList(scene, screenWidth, screenHeight)) {
    const Rect& r = item.rect;
    // Image before text, so an item's text lies on its own background.
    if (item.image) AddRect(r, item.image->DrawColor(), item.image->cornerRadius * item.scale);
    if (const Text* t = item.text) {
      FontFace face = t->bold ? FontFace::Bold : FontFace::Regular;
      // The UI sizes text by its line height; the atlas by the font's em.
      float em = t->fontSize * item.scale / atlas.LineHeightPerEm(face);
      AddText(atlas, r, t->text, em, t->color, Fraction(t->hAlign), Fraction(t->vAlign), t->bold);
    }
  }
}

}  // namespace bv
