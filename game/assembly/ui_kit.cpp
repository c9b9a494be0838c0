/*
 * Builds interface elements as scene objects and places them. The makers create an object under a
 * parent, give it a UiRect with a default placement and add its image, text or button. The
 * placement helpers then work on that same UiRect, so a caller makes an element first and places
 * it afterwards.
 */
#include "game/assembly/ui_kit.h"

#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace bv::ui {

GameObject& Canvas(Scene& scene, const std::string& name, int sortOrder) {
  GameObject& g = scene.CreateObject(name);
  // The bv:: is needed: inside this namespace plain Canvas names the function, not the component.
  g.AddComponent<bv::Canvas>().sortOrder = sortOrder;
  return g;
}

GameObject& Panel(Scene& scene, Transform& parent, const std::string& name, Color color, bool raycast,
                  float cornerRadius) {
  GameObject& g = scene.CreateObject(name, &parent);
  g.AddComponent<UiRect>().Stretch();
  UiImage& img = g.AddComponent<UiImage>();
  img.color = color;
  img.raycastTarget = raycast;
  img.cornerRadius = cornerRadius;
  return g;
}

// The text's box fills the parent, so `align` works across the parent's whole width until the
// label is placed otherwise.
Text& Label(Scene& scene, Transform& parent, const std::string& name, const std::string& text, float fontSize,
            Color color, HAlign align) {
  GameObject& g = scene.CreateObject(name, &parent);
  g.AddComponent<UiRect>().Stretch();
  Text& t = g.AddComponent<Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  t.hAlign = align;
  t.bold = true;
  return t;
}

Button& MakeButton(Scene& scene, Transform& parent, const std::string& name, const std::string& caption, Color color,
                   float fontSize) {
  GameObject& g = scene.CreateObject(name, &parent);
  g.AddComponent<UiRect>().Centered({240, 90});
  UiImage& img = g.AddComponent<UiImage>();
  img.color = color;
  img.cornerRadius = 22;
  Button& b = g.AddComponent<Button>();
  // An empty caption makes no label child; otherwise the label is named after the button, so
  // "Retry" gets "Retry Label".
  if (!caption.empty()) Label(scene, g.GetTransform(), name + " Label", caption, fontSize, kTextLight);
  return b;
}

void Stretch(GameObject& g, float inset) {
  UiRect* r = g.GetComponent<UiRect>();
  if (!r) r = &g.AddComponent<UiRect>();
  r->Stretch(inset);
}

namespace {
// Reuses the element's UiRect and adds one only where none exists, so placing an element never
// gives it a second.
UiRect& RectOf(GameObject& g) {
  UiRect* r = g.GetComponent<UiRect>();
  return r ? *r : g.AddComponent<UiRect>();
}
}  // namespace

void Column(GameObject& g) {
  UiRect& r = RectOf(g);
  r.Stretch();
  r.aspect = 720.0f / 1280.0f;
}

void SafeArea(GameObject& g) {
  UiRect& r = RectOf(g);
  r.Stretch();
  r.safeArea = true;
}

void Centered(GameObject& g, Vec2 size, Vec2 offset) { RectOf(g).Centered(size, offset); }

void Pinned(GameObject& g, Vec2 corner, Vec2 size, Vec2 offset) { RectOf(g).Pinned(corner, size, offset); }

void At(GameObject& g, Vec2 anchor, Vec2 size) {
  UiRect& r = RectOf(g);
  r.Centered(size);
  // Set after Centered, so these anchors are the ones that stay; equal minimum and maximum make a
  // point, and {0.5, 0.25} lies halfway across and a quarter down.
  r.anchorMin = r.anchorMax = anchor;
}

void PinnedWhenWide(GameObject& g, Vec2 corner, Vec2 size, Vec2 offset) { RectOf(g).PinnedWhenWide(corner, size, offset); }

void CentredPanel(GameObject& g, Vec2 size) {
  UiRect& r = RectOf(g);
  r.Centered(size);
  r.fitInParent = true;
  r.fitMargin = 16;
}

}  // namespace bv::ui
