#pragma once
// Small helpers for authoring the game's interface in code: panels, labels and buttons
// laid out in the canvas's reference pixels (720x1280, origin top-left).
#include <string>

#include "engine/core/color.h"
#include "engine/ui/rect.h"

namespace bv {

class Button;
class GameObject;
class Scene;
class Text;
class Transform;

namespace ui {

inline constexpr Color kPanel{0.13f, 0.15f, 0.22f, 1.0f};
inline constexpr Color kAccent{0.98f, 0.72f, 0.25f, 1};
inline constexpr Color kButton{0.30f, 0.56f, 0.95f, 1};
inline constexpr Color kTextLight{0.96f, 0.97f, 1.0f, 1};
inline constexpr Color kTextDark{0.10f, 0.11f, 0.16f, 1};

GameObject& Canvas(Scene& scene, const std::string& name, int sortOrder = 0);
// A rectangle of colour; `raycast` false lets presses through to the field.
GameObject& Panel(Scene& scene, Transform& parent, const std::string& name, Color color, bool raycast = true,
                  float cornerRadius = 0);
Text& Label(Scene& scene, Transform& parent, const std::string& name, const std::string& text, float fontSize,
            Color color = kTextLight, HAlign align = HAlign::Center);
Button& MakeButton(Scene& scene, Transform& parent, const std::string& name, const std::string& caption,
                   Color color = kButton, float fontSize = 36);

// Placement of an element in its parent (see engine/ui/ui_rect.h).
void Stretch(GameObject& g, float inset = 0);
// The play column: the largest 9:16 box in the middle of the parent, where the camera shows
// the field at every aspect, so what belongs to the field stays on it. Place children by
// fractions of it (At), not by offsets: its height in reference pixels follows the screen.
void Column(GameObject& g);
// Fills the screen less what a notch or a system bar covers: the home of what sits on the
// screen's edges.
void SafeArea(GameObject& g);
void Centered(GameObject& g, Vec2 size, Vec2 offset = {});
void Pinned(GameObject& g, Vec2 corner, Vec2 size, Vec2 offset = {});
// A fixed size whose centre sits at `anchor`, a fraction of the parent from its top-left.
void At(GameObject& g, Vec2 anchor, Vec2 size);
// On a wide screen, pinned as Pinned says instead of the element's usual placement.
void PinnedWhenWide(GameObject& g, Vec2 corner, Vec2 size, Vec2 offset = {});
// A panel centred on the screen that shrinks, with what it holds, to fit a short one.
void CentredPanel(GameObject& g, Vec2 size);

}  // namespace ui
}  // namespace bv
