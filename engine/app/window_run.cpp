#include "engine/app/window_run.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/app/window_mode.h"
#include "engine/core/log.h"
#include "engine/image/image.h"
#include "engine/platform/ads_service.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_window.h"

namespace bv {
namespace {

#ifdef __EMSCRIPTEN__
constexpr bool kPageHides = true;
#else
constexpr bool kPageHides = false;  // a desktop window hides only with the focus gone too
#endif

std::optional<Key> KeyFromSdl(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;  // a phone's back button
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;  // either Enter key
    case SDLK_PAUSE: return Key::Pause;
    default: break;
  }
  if (k >= SDLK_a && k <= SDLK_z) return KeyFromName(std::string(1, static_cast<char>(k)));
  return std::nullopt;
}

// Turns SDL events into the engine's input, one tick at a time. Events arrive once per
// drawn frame but are handed out per tick; a press and a release that land in the same
// tick are split over two, so the game sees the press frame, where aiming is computed.
class WindowInput final : public InputFeeder, public WindowMode {
 public:
  WindowInput(Engine& engine, GlWindow& window, const WindowOptions& options)
      : engine_(engine), window_(window), options_(options) {}

  bool closeRequested = false;

  void Pump() {
    Settle();
    UpdateScale();
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
  }

  void Feed(Input& input) override {
    input.SetScreenSize(drawW_, drawH_);
    bool pressed = false, released = false;
    size_t used = 0;
    for (; used < pending_.size(); ++used) {
      const Pending& p = pending_[used];
      if ((p.kind == Pending::Down && released) || (p.kind == Pending::Up && pressed)) break;
      switch (p.kind) {
        case Pending::Down: input.PointerDownAt(p.at), pressed = true; break;
        case Pending::Move: input.PointerMoveTo(p.at); break;
        case Pending::Up: input.PointerUpAt(p.at), released = true; break;
        case Pending::KeyPress: input.KeyDown(p.key); break;
      }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    if (options_.onTickInput) options_.onTickInput(engine_, input);
  }

  int DrawableWidth() const { return drawW_; }
  int DrawableHeight() const { return drawH_; }

  // The window's last place while not fullscreen, whether it is fullscreen now, and the
  // window manager's frame and landing offset as this run found them.
  WindowPlacement Placement() {
    if (!IsFullscreen()) NoteWindowedPlace();
    WindowPlacement p{windowed_, IsFullscreen()};
    if (settled_) {
      p.frame = frame_;
      p.landX = landX_;
      p.landY = landY_;
    }
    return p;
  }

  // Where the window was asked to open: settled once the window manager has framed it.
  void Plan(const std::optional<WindowPlacement>& planned, int askedX, int askedY) {
    planned_ = planned;
    askedX_ = askedX;
    askedY_ = askedY;
  }

  void NoteWindowedPlace() {
    SDL_Window* w = window_.Handle();
    if (IsFullscreen() || (SDL_GetWindowFlags(w) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) return;
    SDL_GetWindowPosition(w, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(w, &windowed_.width, &windowed_.height);
  }

  bool IsFullscreen() const override {
    return plainFullscreen_ || (SDL_GetWindowFlags(window_.Handle()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  }
  void SetFullscreen(bool on) override {
    if (on != IsFullscreen()) ToggleFullscreen();
  }

  void ToggleFullscreen() {
    SDL_Window* w = window_.Handle();
    if (!IsFullscreen()) {
      NoteWindowedPlace();
      if (!UsesPlainFullscreen()) {
        SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
      }
      // No window manager acts on a fullscreen request on X11 (SDL then believes the window
      // fills the screen and draws the game off it): the window itself covers the display.
      SDL_Rect r;
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &r) != 0) return;
      plainFullscreen_ = true;
      SDL_SetWindowBordered(w, SDL_FALSE);
      SDL_SetWindowPosition(w, r.x, r.y);
      SDL_SetWindowSize(w, r.w, r.h);
      return;
    }
    // Back to the window it was; not every window manager restores it by itself.
    if (plainFullscreen_) {
      plainFullscreen_ = false;
      SDL_SetWindowBordered(w, SDL_TRUE);
    } else {
      SDL_SetWindowFullscreen(w, 0);
    }
    if (windowed_.width > 0 && windowed_.height > 0) {
      SDL_SetWindowSize(w, windowed_.width, windowed_.height);
      SDL_SetWindowPosition(w, windowed_.x, windowed_.y);
    }
  }

 private:
  // How long a new window waits for its manager's frame before taking it that there is none.
  static constexpr Uint32 kSettleMs = 400, kLateFrameMs = 5000;

  bool UsesPlainFullscreen() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return settled_ && !framed_ && driver && std::string(driver) == "x11";
  }

  // A window manager puts a new window's frame where the window was asked to go, so its
  // inside lands lower and to the right of it; and the frame may reach past the screen's
  // edge. Once the frame is known (or long enough has passed to say there is none) the
  // inside is moved to the planned place, frame and all on the screen, and the offset is
  // kept so the next start asks right from its first frame.
  void Settle() {
    const Uint32 age = SDL_GetTicks() - createdAt_;
    // A busy manager may frame the window after the wait: its frame still counts then.
    if (settled_ && (framed_ || age > kLateFrameMs)) return;
    SDL_Window* w = window_.Handle();
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool known = SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) == 0 &&
                       (top != 0 || left != 0 || bottom != 0 || right != 0);
    if (!known && (settled_ || age < kSettleMs)) return;
    const bool late = settled_;
    settled_ = true;
    framed_ = known;
    frame_ = known ? FrameExtents{left, top, right, bottom} : FrameExtents{0, 0, 0, 0};
    if (!planned_ || (late && IsFullscreen())) return;
    ScreenArea actual;
    SDL_GetWindowPosition(w, &actual.x, &actual.y);
    SDL_GetWindowSize(w, &actual.width, &actual.height);
    const WindowPlacement s = SettlePlacement(UsableDisplayAreas(), *planned_, askedX_, askedY_, actual, frame_);
    landX_ = s.landX;
    landY_ = s.landY;
    if (s.area.width != actual.width || s.area.height != actual.height) SDL_SetWindowSize(w, s.area.width, s.area.height);
    if (s.area.x != actual.x || s.area.y != actual.y) SDL_SetWindowPosition(w, s.area.x, s.area.y);
    windowed_ = s.area;
    if (planned_->fullscreen && !late) ToggleFullscreen();
  }

  struct Pending {
    enum Kind { Down, Move, Up, KeyPress } kind;
    PointerPosition at;
    Key key;
  };

  void UpdateScale() {
    int ww = 1, wh = 1;
    window_.WindowSize(ww, wh);
    window_.DrawableSize(drawW_, drawH_);
    // On high-DPI screens the framebuffer has more pixels than the window has coordinates.
    scaleX_ = ww > 0 ? static_cast<float>(drawW_) / static_cast<float>(ww) : 1.0f;
    scaleY_ = wh > 0 ? static_cast<float>(drawH_) / static_cast<float>(wh) : 1.0f;
  }

  void Push(Pending::Kind kind, PointerPosition at, Key key = Key::Escape) { pending_.push_back({kind, at, key}); }

  PointerPosition FromWindow(int x, int y) const {
    return {static_cast<float>(x) * scaleX_, static_cast<float>(y) * scaleY_};
  }
  PointerPosition FromTouch(float x, float y) const {
    return {x * static_cast<float>(drawW_), y * static_cast<float>(drawH_)};
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: closeRequested = true; break;
      // Switching away from the game while a video plays counts as leaving it. A page
      // hidden behind another tab or app (visibilitychange) is left the same way: a phone's
      // browser hides the page without always taking the focus from it first.
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || (kPageHides && e.window.event == SDL_WINDOWEVENT_HIDDEN)) {
          if (auto* ads = engine_.GetScene().GetService<AdsService>()) ads->OnApplicationFocusLost();
          Push(Pending::KeyPress, {}, Key::Pause);
        } else if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          NoteWindowedPlace();
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
          ToggleFullscreen();
          break;
        }
        if (auto k = KeyFromSdl(e.key.keysym.sym)) Push(Pending::KeyPress, {}, *k);
        break;
      // Touches come as finger events; SDL's mouse copies of them are skipped.
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          Push(Pending::Down, FromWindow(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          Push(Pending::Up, FromWindow(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) Push(Pending::Move, FromWindow(e.motion.x, e.motion.y));
        break;
      // The first finger down is the pointer until it lifts; other fingers are ignored.
      case SDL_FINGERDOWN:
        if (!finger_) {
          finger_ = e.tfinger.fingerId;
          Push(Pending::Down, FromTouch(e.tfinger.x, e.tfinger.y));
        }
        break;
      case SDL_FINGERMOTION:
        if (finger_ == e.tfinger.fingerId) Push(Pending::Move, FromTouch(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (finger_ == e.tfinger.fingerId) {
          finger_.reset();
          Push(Pending::Up, FromTouch(e.tfinger.x, e.tfinger.y));
        }
        break;
      default: break;
    }
  }

  Engine& engine_;
  GlWindow& window_;
  const WindowOptions& options_;
  std::vector<Pending> pending_;
  std::optional<SDL_FingerID> finger_;
  int drawW_ = 1, drawH_ = 1;
  float scaleX_ = 1, scaleY_ = 1;
  ScreenArea windowed_;
  std::optional<WindowPlacement> planned_;
  int askedX_ = 0, askedY_ = 0;
  Uint32 createdAt_ = SDL_GetTicks();
  bool settled_ = false, framed_ = false, plainFullscreen_ = false;
  FrameExtents frame_{0, 0, 0, 0};
  int landX_ = 0, landY_ = 0;
};

void SetIcon(SDL_Window* window, const std::string& path) {
  if (path.empty()) return;
  ImageLoadResult icon = LoadPng(path);
  if (!icon.image) {
    LogEngine("window", "no window icon: " + icon.error);
    return;
  }
  const Image& img = *icon.image;
  std::vector<uint8_t> pixels(img.Rgba8().begin(), img.Rgba8().end());
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), img.Width(), img.Height(), 32,
                                                            img.Width() * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

// Frames as fast as possible, each drawn after its ticks (one, or more in fast-forward); the
// last frame may become a screenshot.
int RunFrames(Engine& engine, GlWindow& window, GlRenderer& renderer, WindowInput& input, const WindowOptions& o) {
  for (long i = 0; i < o.frames && !engine.QuitRequested() && !input.closeRequested; ++i) {
    input.Pump();
    renderer.SetViewportSize(input.DrawableWidth(), input.DrawableHeight());
    const int ticks = engine.TicksPerFrame();
    for (int t = 0; t < ticks && !engine.QuitRequested(); ++t) engine.Tick(t == ticks - 1);
    bool last = i + 1 == o.frames;
    if (last && !o.screenshotPath.empty()) {
      std::string err;
      if (!SavePng(renderer.CaptureFrame(), o.screenshotPath, &err)) {
        LogEngine("window", "screenshot not written: " + err);
        return 1;
      }
    }
    window.Swap();
    if (o.onFrame) o.onFrame(engine);
  }
  return 0;
}

// Real time: the game advances in ticks of kTickSeconds; each drawn frame runs the ticks
// that came due since the last one and draws only the latest.
int RunRealTime(Engine& engine, GlWindow& window, GlRenderer& renderer, WindowInput& input, const WindowOptions& o) {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const double tick = kTickSeconds;
  const int cap = std::max(1, o.maxTicksPerFrame);
  // The clock is kept by value: in a browser this function's frame is gone once the loop runs.
  auto frame = [&engine, &window, &renderer, &input, &o, freq, tick, cap, last = SDL_GetPerformanceCounter(),
                behind = tick /* the first frame draws at once */]() mutable {
    input.Pump();
    uint64_t now = SDL_GetPerformanceCounter();
    behind += static_cast<double>(now - last) / freq;
    last = now;
    int due = static_cast<int>(behind / tick);
    if (due == 0) {
#ifndef __EMSCRIPTEN__
      SDL_Delay(static_cast<Uint32>(std::max(0.0, (tick - behind) * 1000.0)));
#endif
      return;
    }
    if (due > cap) {
      due = cap;
      behind = due * tick;
    }
    behind -= due * tick;
    // Fast-forward: each tick of real time runs that many whole game ticks.
    const int ticks = due * engine.TicksPerFrame();
    renderer.SetViewportSize(input.DrawableWidth(), input.DrawableHeight());
    for (int i = 0; i < ticks && !engine.QuitRequested(); ++i) engine.Tick(i == ticks - 1);
    window.Swap();
    if (o.onFrame) o.onFrame(engine);
  };
#ifdef __EMSCRIPTEN__
  // A page may not block: the browser calls one frame per animation frame instead, and this
  // call never returns (see RunWindowed). The loop stops when the game quits, leaving the
  // last frame on the canvas.
  static std::function<void()> browserFrame;
  browserFrame = [&engine, &input, frame]() mutable {
    if (engine.QuitRequested() || input.closeRequested) emscripten_cancel_main_loop();
    else frame();
  };
  emscripten_set_main_loop([] { browserFrame(); }, 0, true);
#else
  while (!engine.QuitRequested() && !input.closeRequested) frame();
#endif
  return 0;
}

}  // namespace

std::vector<ScreenArea> UsableDisplayAreas() {
  std::vector<ScreenArea> areas;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return areas;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) areas.push_back({r.x, r.y, r.w, r.h});
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return areas;
}

int RunWindowed(Engine& engine, const WindowOptions& o) {
  const bool fixedFrames = o.frames > 0;
  GlWindowOptions wo;
  wo.width = o.placement ? o.placement->area.width : o.width;
  wo.height = o.placement ? o.placement->area.height : o.height;
  // Fullscreen comes once the window is framed: how to go fullscreen depends on whether a
  // window manager is there to do it.
  if (o.placement) std::tie(wo.x, wo.y) = AskedPoint(*o.placement);
  wo.title = o.title;
  wo.visible = o.screenshotPath.empty();
  wo.resizable = true;
  wo.vsync = o.vsync && !fixedFrames;
  std::string err;
  std::unique_ptr<GlWindow> window = GlWindow::Create(wo, &err);
  if (!window) {
    LogEngine("window", err);
    return 1;
  }
  auto owned = std::make_unique<GlRenderer>();
  if (!owned->IsValid()) {
    LogEngine("window", "the renderer could not start on " + window->GlDescription() + " (see the lines above)");
    return 1;
  }
  GlRenderer& renderer = *owned;
  engine.SetRenderer(std::move(owned));
  SetIcon(window->Handle(), o.iconPath);
#ifndef __EMSCRIPTEN__
  // Played windows keep their text readable; screenshots and timed runs keep their exact size.
  // A page's canvas is the size its layout gives: a minimum there would stretch the picture.
  if (!fixedFrames) SDL_SetWindowMinimumSize(window->Handle(), kMinimumWindowSide, kMinimumWindowSide);
#endif
  // On the heap: in a browser the run outlives this call's stack frame.
  auto input = std::make_unique<WindowInput>(engine, *window, o);
  input->Plan(o.placement, wo.x.value_or(0), wo.y.value_or(0));
  input->NoteWindowedPlace();
  engine.SetInputFeeder(input.get());
  engine.GetScene().SetService<WindowMode>(input.get());

  int rc =
      fixedFrames ? RunFrames(engine, *window, renderer, *input, o) : RunRealTime(engine, *window, renderer, *input, o);
  if (o.onPlacement) o.onPlacement(input->Placement());

  // The renderer's GL objects die with the context: drop it while the context lives.
  engine.GetScene().SetService<WindowMode>(nullptr);
  engine.SetInputFeeder(nullptr);
  engine.SetRenderer(nullptr);
  return rc;
}

}  // namespace bv
