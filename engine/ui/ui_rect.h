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
// Beyond the anchors, an element may ask for a second placement on wide screens (a landscape
// window has room beside the field that a phone held upright has above and below it), to
// keep one width/height shape, to shrink until it fits its parent, or to fill the screen's
// safe area (what a notch, a rounded corner or a system bar leaves uncovered).
//
// The object's Transform local scale (x, y) scales the element about its pivot, and its
// children with it, so an animator can pop a panel in; position and rotation of the
// Transform play no part in UI layout.
#include <optional>

#include "engine/scene/component.h"
#include "engine/ui/rect.h"

namespace bv {

// The five numbers of the anchor model, for a placement kept beside the main one.
struct UiPlacement {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
};

class UiRect final : public Cloneable<UiRect> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // Used instead of the fields above while the canvas is wide (Canvas::IsWide).
  std::optional<UiPlacement> wide;
  // A width/height ratio to keep, 0 for none: the element becomes the largest box of that
  // shape inside the rectangle its placement gives, placed there by its pivot.
  float aspect = 0;
  // Shrinks the element with its children about its pivot, never grows it, until it fits
  // in its parent less `fitMargin` reference pixels on every side: a panel authored for a
  // tall screen stays whole on a short one.
  bool fitInParent = false;
  float fitMargin = 0;
  // Fills the screen's safe area (Input::SafeInsets) instead of following its placement,
  // wherever it sits below the canvas; its children place themselves in it as usual.
  bool safeArea = false;

  // The placement in force: `wide` on a wide canvas when there is one.
  UiPlacement PlacementFor(bool wideCanvas) const;

  // Shorthands for the common placements.
  // Fills the parent, inset by `inset` reference pixels on every side.
  void Stretch(float inset = 0);
  // A fixed size centred in the parent, moved by `offset`.
  void Centered(Vec2 size, Vec2 offset = {});
  // A fixed size with its pivot and anchor at the same corner or edge point of the
  // parent (e.g. {0, 0} top-left, {1, 1} bottom-right, {0.5, 0} top centre), moved by
  // `offset` from there.
  void Pinned(Vec2 corner, Vec2 size, Vec2 offset = {});
  // The same as Pinned, for the wide placement.
  void PinnedWhenWide(Vec2 corner, Vec2 size, Vec2 offset = {});
};

}  // namespace bv
