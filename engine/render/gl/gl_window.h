#pragma once
// A window with an OpenGL 3.3 core context made current on the calling thread, through
// SDL. Works with a display, under Xvfb, and with no display at all through SDL's
// offscreen video driver (SDL_VIDEODRIVER=offscreen, EGL on Mesa's llvmpipe).
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace bv {

struct GlWindowOptions {
  int width = 720;  // window size in screen coordinates (portrait by default)
  int height = 1280;
  std::optional<int> x, y;  // where the window's inside opens; unset: centred
  bool fullscreen = false;  // on the whole desktop of its display
  std::string title = "Brick Volley";
  bool visible = true;
  bool resizable = true;
  bool vsync = true;
};

class GlWindow {
 public:
  // Null when no window or context can be made; `error` (when given) then holds one line
  // that says what failed and what to do about it.
  static std::unique_ptr<GlWindow> Create(const GlWindowOptions& options, std::string* error);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* Handle() const { return window_; }
  // Window size in screen coordinates (what mouse events report).
  void WindowSize(int& w, int& h) const;
  // Size of the GL framebuffer in pixels; larger than the window size on high-DPI screens.
  void DrawableSize(int& w, int& h) const;
  // Shows the frame drawn since the last swap. Before it, waits until the previous frame
  // has been drawn through: a swap that does not wait for the GPU (SDL's offscreen driver
  // over llvmpipe) would otherwise let frames pile up in the driver without bound, and
  // frame times would only measure how fast commands are queued.
  void Swap();
  // "4.5 (Core Profile) Mesa ... | llvmpipe ..." for logs and benchmark labels.
  std::string GlDescription() const;

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  void* lastFrame_ = nullptr;  // GLsync fence issued after the previous swap
};

}  // namespace bv
