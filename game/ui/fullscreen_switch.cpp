/*
 * Polls the window's state into the toggle on each update and passes flips back to the window.
 */
#include "game/ui/fullscreen_switch.h"

#include "engine/app/window_mode.h"
#include "engine/scene/scene.h"
#include "engine/ui/toggle.h"

namespace bv {

void FullscreenSwitch::Update() {
  const WindowMode* window = GetScene().GetService<WindowMode>();
  Toggle* t = Switch.Get();
  // Set without notifying, so following the window is not taken for a flip.
  if (t && window && t->IsOn() != window->IsFullscreen()) t->SetIsOnWithoutNotify(window->IsFullscreen());
}

void FullscreenSwitch::Flipped(bool on) {
  if (WindowMode* window = GetScene().GetService<WindowMode>()) window->SetFullscreen(on);
}

}  // namespace bv
