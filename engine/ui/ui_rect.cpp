/*
 * Fills in the anchor fields for the common placements and picks which placement applies to the
 * current canvas.
 */
#include "engine/ui/ui_rect.h"

namespace bv {

void UiRect::Stretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {0, 0};
  // Negative because it is added to the anchor span: inset 10 in a 720-wide parent gives 720 - 20
  // = 700.
  sizeDelta = {-2 * inset, -2 * inset};
}

void UiRect::Centered(Vec2 size, Vec2 offset) { Pinned({0.5f, 0.5f}, size, offset); }

void UiRect::Pinned(Vec2 corner, Vec2 size, Vec2 offset) {
  anchorMin = anchorMax = pivot = corner;
  anchoredPosition = offset;
  sizeDelta = size;
}

void UiRect::PinnedWhenWide(Vec2 corner, Vec2 size, Vec2 offset) { wide = UiPlacement{corner, corner, corner, offset, size}; }

UiPlacement UiRect::PlacementFor(bool wideCanvas) const {
  if (wideCanvas && wide) return *wide;
  return {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta};
}

}  // namespace bv
