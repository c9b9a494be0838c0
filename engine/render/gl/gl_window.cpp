#include "engine/render/gl/gl_window.h"

#include <SDL.h>
#include "engine/render/gl/gl_api.h"

namespace bv {
namespace {

bool Fail(std::string* error, std::string line) {
  if (error) *error = std::move(line);
  return false;
}

void RequestCoreContext() {
#ifdef __EMSCRIPTEN__
  // A browser's WebGL 2 context: GL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

// SDL falls back to its offscreen driver when it finds no display. A window that should be
// seen would then run unseen, for ever; it is made only when that driver was asked for.
bool OffscreenUnasked(const GlWindowOptions& o) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!o.visible || !driver || SDL_strcasecmp(driver, "offscreen") != 0) return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return !asked || !SDL_strcasestr(asked, "offscreen");
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::Create(const GlWindowOptions& o, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Fail(error,
         std::string("no display (") + SDL_GetError() + "): set SDL_VIDEODRIVER=offscreen or run under xvfb-run");
    return nullptr;
  }
  if (OffscreenUnasked(o)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Fail(error,
         "no display found, so the window would not be seen: run from a desktop session or under xvfb-run, "
         "or use --headless (SDL_VIDEODRIVER=offscreen runs an unseen window on purpose)");
    return nullptr;
  }
  std::unique_ptr<GlWindow> w(new GlWindow());
  RequestCoreContext();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= o.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const int x = o.x ? *o.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  const int y = o.y ? *o.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  w->window_ = SDL_CreateWindow(o.title.c_str(), x, y, o.width, o.height, flags);
  if (!w->window_) {
    Fail(error, std::string("cannot open a ") + std::to_string(o.width) + "x" + std::to_string(o.height) +
                    " window on video driver '" + (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?") +
                    "' (" + SDL_GetError() + "): set SDL_VIDEODRIVER=offscreen or run under xvfb-run");
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    Fail(error, std::string("no OpenGL 3.3 core context (") + SDL_GetError() +
                    "): install Mesa (libgl1-mesa-dri, libegl1) or use SDL_VIDEODRIVER=offscreen");
    return nullptr;
  }
  // Late vsync refusal is harmless: frames are paced by the tick clock either way. In a
  // browser the animation frame paces them.
#ifndef __EMSCRIPTEN__
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
#endif
  return w;
}

GlWindow::~GlWindow() {
  if (lastFrame_) glDeleteSync(static_cast<GLsync>(lastFrame_));
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlWindow::WindowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }
void GlWindow::DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }
void GlWindow::Swap() {
  // One frame may be in flight while the next is drawn; the browser paces its own frames
  // and allows no blocking wait.
#ifndef __EMSCRIPTEN__
  if (lastFrame_) {
    constexpr GLuint64 kSecond = 1000000000;
    glClientWaitSync(static_cast<GLsync>(lastFrame_), GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
    glDeleteSync(static_cast<GLsync>(lastFrame_));
    lastFrame_ = nullptr;
  }
#endif
  SDL_GL_SwapWindow(window_);
#ifndef __EMSCRIPTEN__
  lastFrame_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
}

std::string GlWindow::GlDescription() const {
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_VERSION) + " | " + str(GL_RENDERER);
}

}  // namespace bv
