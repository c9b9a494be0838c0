#pragma once
// The rectangle of a UI element, relative to its parent's rectangle (the canvas for a
// top-level element), in the anchor model:
//   - anchorMin / anchorMax are fractions (0..1) of the parent rect, from its top-left.
//     Equal anchors pin the element to one point of the parent (a corner, the centre);
//     different anchors stretch it with the parent along that axis.
//   - sizeDelta is added to the span between the anchors: with equal anchors it is the
//     element's size, with anchors 0 and 1 a negative value insets it from the parent.
//   - pivot (fractions of the element's own rect) is the point that sits at the anchor
//     reference point plus anchoredPosition, and the point its scale grows about.
// Offsets and sizes are reference pixels; y grows down, like the screen.
// An element with no UiRect fills its parent.
//
// The object's Transform local scale (x, y) scales the element about its pivot, and its
// children with it, so an animator can pop a panel in; position and rotation of the
// Transform play no part in UI layout.
#include "engine/scene/component.h"
#include "engine/ui/rect.h"

namespace bv {

class UiRect : public Cloneable<UiRect> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // Shorthands for the common placements.
  // Fills the parent, inset by `inset` reference pixels on every side.
  void Stretch(float inset = 0);
  // A fixed size centred in the parent, moved by `offset`.
  void Centered(Vec2 size, Vec2 offset = {});
  // A fixed size with its pivot and anchor at the same corner or edge point of the
  // parent (e.g. {0, 0} top-left, {1, 1} bottom-right, {0.5, 0} top centre), moved by
  // `offset` from there.
  void Pinned(Vec2 corner, Vec2 size, Vec2 offset = {});
};

}  // namespace bv
