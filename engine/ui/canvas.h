#pragma once
// The root of an interface tree. Every object below a Canvas is a UI element; the canvas
// covers the whole screen and is laid out in reference pixels of a portrait 720x1280 screen.
#include "engine/scene/component.h"
#include "engine/ui/rect.h"

namespace bv {

class Canvas : public Cloneable<Canvas> {
 public:
  float referenceWidth = 720;
  float referenceHeight = 1280;
  // Screens at least this much wider than tall lay elements out by their wide placements.
  float wideFromAspect = 4.0f / 3.0f;
  // Canvases draw in ascending order (ties: creation order), so a higher one is on top
  // and receives the pointer first.
  int sortOrder = 0;

  // Screen pixels per reference pixel: the screen's shorter side over the reference's
  // shorter side, so text keeps its size whichever way the screen is turned (a landscape
  // window would otherwise shrink everything to fit 1280 into its height). The canvas spans
  // the full screen, at least 720 reference pixels along either axis; what must fit a
  // short screen's height shrinks to it (UiRect::fitInParent).
  float ScaleFor(int screenWidth, int screenHeight) const;
  // The canvas's own extent in reference pixels for this screen (origin 0,0).
  Vec2 SizeFor(int screenWidth, int screenHeight) const;
  bool IsWide(int screenWidth, int screenHeight) const;
};

}  // namespace bv
