#include "engine/ui/ui_layout.h"

#include <algorithm>

#include "engine/scene/scene.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/ui_rect.h"

namespace bv {
namespace {

// An element's placed rectangle and how many screen pixels one reference pixel of its
// children's offsets and sizes is worth along each axis; with what every element of the
// canvas shares: the screen's safe area and whether the canvas is wide.
struct Frame {
  Rect rect;
  float unitX = 1, unitY = 1;
  Rect safe;
  bool wide = false;
};

// Start and pivotAt are screen positions; pivotAt is kept so that Scaled can hold that point
// still.
struct Span {
  float start, size, pivotAt;
};

// One axis of the anchor model.
Span Place(float parentStart, float parentSize, float unit, float anchorMin, float anchorMax, float pivot,
           float position, float sizeDelta) {
  // For a parent from 0 to 1000, unit 2, anchors 0 and 1, pivot 0.5, position 0 and sizeDelta -20:
  // the size is 1000 - 40 = 960, the pivot lands at 500 and the start is 20.
  float a0 = parentStart + anchorMin * parentSize;
  float a1 = parentStart + anchorMax * parentSize;
  float size = (a1 - a0) + sizeDelta * unit;
  float at = a0 + (a1 - a0) * pivot + position * unit;
  return {at - size * pivot, size, at};
}

// The Transform's scale grows the span about its pivot.
Span Scaled(Span s, float pivot, float scale) {
  // A span from 100 to 300 with pivot 0.5, scaled by 0.5, becomes 150 to 250: the pivot stays at
  // 200.
  float size = s.size * scale;
  return {s.pivotAt - size * pivot, size, s.pivotAt};
}

// A span cut to `size`, its pivot point staying where the pivot fraction puts it.
Span Cut(Span s, float pivot, float size) {
  float at = s.start + (s.size - size) * pivot;
  return {at, size, at + size * pivot};
}

Frame CanvasFrame(const Canvas& canvas, int screenWidth, int screenHeight, ScreenInsets insets) {
  float s = canvas.ScaleFor(screenWidth, screenHeight);
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  // Insets the platform got wrong (negative, or more than the screen) never turn the area inside out.
  const float left = std::clamp(insets.left, 0.0f, w), top = std::clamp(insets.top, 0.0f, h);
  const float right = std::clamp(insets.right, 0.0f, w - left), bottom = std::clamp(insets.bottom, 0.0f, h - top);
  return {{0, 0, w, h}, s, s, {left, top, w - left - right, h - top - bottom}, canvas.IsWide(screenWidth, screenHeight)};
}

const GridLayout* ActiveGrid(const GameObject& object) {
  const GridLayout* grid = object.GetComponent<GridLayout>();
  return grid && grid->IsEnabled() ? grid : nullptr;
}

// `cell` is the child's place among the grid's laid-out children; unused without a grid.
Frame ChildFrame(const GameObject& child, const Frame& parent, const GridLayout* grid, int cell) {
  const UiRect* r = child.GetComponent<UiRect>();
  const UiPlacement at = r ? r->PlacementFor(parent.wide) : UiPlacement{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
  const Vec2 pivot = at.pivot;
  const Rect& p = parent.rect;
  float unit = 1;  // the shrink that fitting in the parent asks for
  Span x, y;
  if (grid) {
    float refWidth = parent.unitX > 0 ? p.width / parent.unitX : 0;
    Rect c = grid->CellRect(cell, refWidth);
    float x0 = p.x + c.x * parent.unitX, w = c.width * parent.unitX;
    float y0 = p.y + c.y * parent.unitY, h = c.height * parent.unitY;
    x = {x0, w, x0 + w * pivot.x};
    y = {y0, h, y0 + h * pivot.y};
  } else if (r && r->safeArea) {
    const Rect& a = parent.safe;
    x = {a.x, a.width, a.x + a.width * pivot.x};
    y = {a.y, a.height, a.y + a.height * pivot.y};
  } else {
    x = Place(p.x, p.width, parent.unitX, at.anchorMin.x, at.anchorMax.x, pivot.x, at.anchoredPosition.x, at.sizeDelta.x);
    y = Place(p.y, p.height, parent.unitY, at.anchorMin.y, at.anchorMax.y, pivot.y, at.anchoredPosition.y, at.sizeDelta.y);
  }
  if (r && r->aspect > 0 && x.size > 0 && y.size > 0) {
    if (x.size > y.size * r->aspect)
      x = Cut(x, pivot.x, y.size * r->aspect);
    else
      y = Cut(y, pivot.y, x.size / r->aspect);
  }
  if (r && r->fitInParent && x.size > 0 && y.size > 0) {
    const float roomX = p.width - 2 * r->fitMargin * parent.unitX, roomY = p.height - 2 * r->fitMargin * parent.unitY;
    unit = std::clamp(std::min(roomX / x.size, roomY / y.size), 0.0f, 1.0f);
    x = Scaled(x, pivot.x, unit);
    y = Scaled(y, pivot.y, unit);
  }
  Vector3 scale = child.GetTransform().LocalScale();
  x = Scaled(x, pivot.x, scale.x);
  y = Scaled(y, pivot.y, scale.y);
  return {{x.start, y.start, x.size, y.size}, parent.unitX * unit * scale.x, parent.unitY * unit * scale.y, parent.safe,
          parent.wide};
}

void Visit(GameObject& object, const Frame& frame, const Canvas& canvas, std::vector<UiDrawItem>& out) {
  const UiImage* image = object.GetComponent<UiImage>();
  const Text* text = object.GetComponent<Text>();
  if (image && !image->IsEnabled()) image = nullptr;
  if (text && !text->IsEnabled()) text = nullptr;
  // An element with neither is not listed, but its children are still visited. The smaller unit is
  // used when the axes are scaled unevenly.
  if (image || text) out.push_back({&object, &canvas, frame.rect, std::min(frame.unitX, frame.unitY), image, text});

  const GridLayout* grid = ActiveGrid(object);
  int cell = 0;
  for (Transform* t : object.GetTransform().Children()) {
    GameObject& child = t->GetGameObject();
    // An inactive child hides its whole subtree and uses up no grid cell.
    if (!child.ActiveSelf()) continue;
    Visit(child, ChildFrame(child, frame, grid, cell++), canvas, out);
  }
}

// The grid cell a child takes: one per active sibling before it.
int CellIndex(const GameObject& child) {
  // Must count as Visit does: with siblings active, inactive, then this child, the result is 1.
  int cell = 0;
  for (Transform* t : child.GetTransform().Parent()->Children()) {
    if (&t->GetGameObject() == &child) break;
    if (t->GetGameObject().ActiveSelf()) ++cell;
  }
  return cell;
}

}  // namespace

const Canvas* FindCanvas(const GameObject& object) {
  const Canvas* found = nullptr;
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
    if (const Canvas* c = t->GetGameObject().GetComponent<Canvas>()) found = c;
  return found;
}

Rect ScreenRect(const GameObject& object, int screenWidth, int screenHeight) {
  const Canvas* canvas = FindCanvas(object);
  if (!canvas) return {};
  // The path from the canvas down to the object, laid out top-down.
  std::vector<const GameObject*> path;
  for (const GameObject* g = &object; g != &canvas->GetGameObject(); g = &g->GetTransform().Parent()->GetGameObject())
    path.push_back(g);
  Frame frame = CanvasFrame(*canvas, screenWidth, screenHeight, object.GetScene().GetInput().SafeInsets());
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    const GameObject& parent = (*it)->GetTransform().Parent()->GetGameObject();
    const GridLayout* grid = ActiveGrid(parent);
    frame = ChildFrame(**it, frame, grid, grid ? CellIndex(**it) : 0);
  }
  return frame.rect;
}

std::vector<UiDrawItem> BuildDrawList(const Scene& scene, int screenWidth, int screenHeight) {
  std::vector<Canvas*> canvases = scene.FindObjectsOfType<Canvas>();
  std::erase_if(canvases, [](Canvas* c) { return !c->IsEnabled() || FindCanvas(c->GetGameObject()) != c; });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  std::vector<UiDrawItem> out;
  const ScreenInsets insets = scene.GetInput().SafeInsets();
  for (Canvas* c : canvases) Visit(c->GetGameObject(), CanvasFrame(*c, screenWidth, screenHeight, insets), *c, out);
  return out;
}

}  // namespace bv
