#pragma once
// The window's fullscreen switch, for a control in the game's own options. A windowed run
// registers it as a scene service (scene.GetService<WindowMode>()) for as long as the window
// lives; a headless run has none. Changes act at once, as F11 does.
namespace bv {

class WindowMode {
 public:
  virtual ~WindowMode() = default;
  virtual bool IsFullscreen() const = 0;
  virtual void SetFullscreen(bool on) = 0;
};

}  // namespace bv
