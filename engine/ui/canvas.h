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
  // Canvases draw in ascending order (ties: creation order), so a higher one is on top
  // and receives the pointer first.
  int sortOrder = 0;

  // Screen pixels per reference pixel: the smaller of the two axis ratios, so the whole
  // reference area fits on any window. The canvas then spans the full screen, which in
  // reference pixels is at least 720x1280, larger along the window's longer axis: stretched
  // elements (backdrops) fill the screen while fixed-size panels always fit inside it.
  float ScaleFor(int screenWidth, int screenHeight) const;
  // The canvas's own extent in reference pixels for this screen (origin 0,0).
  Vec2 SizeFor(int screenWidth, int screenHeight) const;
};

}  // namespace bv
