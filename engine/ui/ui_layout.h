#pragma once
// Where every UI element is on the screen, and in which order elements are drawn. The
// renderer and the UI event system both read the interface through these functions, so
// what is drawn and what takes the pointer always agree.
//
// BuildDrawList and ScreenRect take the screen's size from the caller and its safe area
// (Input::SafeInsets) from the scene's input, where the platform reports it with the size.
//
// Draw order: canvases by ascending sortOrder (ties: creation order); within a canvas,
// depth-first from the canvas object, a parent before its children, children in sibling
// order. Later items are drawn over earlier ones. Only objects active in the hierarchy
// below an enabled Canvas take part.
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

namespace bv {

class Scene;

struct UiDrawItem {
  GameObject* object = nullptr;
  const Canvas* canvas = nullptr;
  Rect rect;                       // screen pixels, origin top-left
  float scale = 1;                 // screen pixels per reference pixel here: canvas scale times the
                                   // Transform scales down to this element (font sizes, corner radii)
  const UiImage* image = nullptr;  // enabled image of this element, or null
  const Text* text = nullptr;      // enabled text of this element, or null; drawn over the image
};

// Every element with an enabled UiImage or Text, in draw order. Transient: the pointers are
// valid until the scene next changes; build a new list each frame.
std::vector<UiDrawItem> BuildDrawList(const Scene& scene, int screenWidth, int screenHeight);

// The canvas at the root of the object's interface tree (the outermost Canvas on it or
// above it), or null when the object is not a UI element.
const Canvas* FindCanvas(const GameObject& object);

// The element's rectangle in screen pixels, whether or not it is active; an empty Rect
// when the object is not below a canvas.
Rect ScreenRect(const GameObject& object, int screenWidth, int screenHeight);

}  // namespace bv
