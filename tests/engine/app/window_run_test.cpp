/*
 * Runs the engine in a real GL window and checks what is drawn, what input reaches the game and
 * when the run stops. The tests reach into RunWindowed through the callbacks in WindowOptions:
 * onFrame pushes SDL events onto the queue, and onTickInput records what later ticks received. In
 * the runs with a fixed number of frames, an event pushed after frame n is expected in tick n + 1,
 * which is index n of the recorded vectors. Where no GL window can be made, the fixture skips the
 * test.
 */
#include "engine/app/window_run.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "../render/gl_test_support.h"
#include "engine/core/log.h"
#include "engine/image/image.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/behaviour.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

fs::path TempPath(const std::string& name) {
  return fs::temp_directory_path() / ("bv_window_" + std::to_string(::getpid()) + "_" + name);
}

// A camera looking down at one red cube in the middle of the screen.
void RedCubeScene(Scene& s) {
  GameObject& cam = s.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.GetTransform().SetPosition({0, 10, 0});
  // The camera looks straight down, so the world's up direction lies along the view and cannot fix
  // the roll; forward is given as the up vector instead.
  cam.GetTransform().LookAt({0, 0, 0}, Vector3::Forward());
  cam.AddComponent<Camera>();
  GameObject& cube = s.CreateObject("cube");
  cube.GetTransform().SetLocalScale({3, 3, 3});
  cube.AddComponent<MeshRenderer>(MeshKind::Cube, Color{0.9f, 0.1f, 0.1f});
}

class QuitAfter : public Cloneable<QuitAfter, Behaviour> {
 public:
  // Must be set to 1 or more before the first Update. The count is lowered before it is compared,
  // so 12 quits in the twelfth Update, while 0 would go to -1 and miss the comparison.
  int frames = 0;
  void Update() override {
    if (--frames == 0) GetScene().GetService<Application>()->Quit();
  }
};

class WindowRun : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so a machine without a display reports a
    // skip and not a failure.
    if (std::string why = test::WhyNoGlWindow(); !why.empty()) GTEST_SKIP() << "no GL window on this machine: " << why;
    ClearEngineLines();
  }
};

TEST_F(WindowRun, ScreenshotRunDrawsTheGivenNumberOfTicksAndWritesTheLastFrame) {
  Engine engine;
  RedCubeScene(engine.GetScene());
  WindowOptions o;
  o.frames = 3;
  o.screenshotPath = TempPath("shot.png").string();
  int drawn = 0;
  bool drawsFrames = false;
  // DrawsFrames is read inside the run because the renderer is installed only for its length; the
  // checks before and after the run expect false.
  o.onFrame = [&](Engine& e) { ++drawn, drawsFrames = e.GetScene().DrawsFrames(); };
  EXPECT_FALSE(engine.GetScene().DrawsFrames()) << "headless until a renderer is installed";
  int rc = RunWindowed(engine, o);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(engine.GetScene().GetTime().frame, 3u);
  EXPECT_EQ(drawn, 3);
  EXPECT_TRUE(drawsFrames);
  EXPECT_FALSE(engine.GetScene().DrawsFrames());
  EXPECT_EQ(engine.Renderer(), nullptr) << "the GL renderer goes with its context";

  ImageLoadResult png = LoadPng(o.screenshotPath);
  ASSERT_TRUE(png.image) << png.error;
  EXPECT_EQ(png.image->Width(), 720);
  EXPECT_EQ(png.image->Height(), 1280);
  // The centre of the 720 x 1280 default picture, where the cube must be.
  auto [r, g, b, a] = png.image->PixelBytes(360, 640);
  // Compares red with the other channels rather than with a fixed colour, so lighting may change
  // the brightness without failing the test.
  EXPECT_GT(r, 2 * g + 20);
  EXPECT_GT(r, 2 * b + 20);
  EXPECT_EQ(a, 255);
  auto corner = png.image->PixelBytes(5, 5);
  EXPECT_LT(std::max({corner[0], corner[1], corner[2]}), 60) << "background";
  fs::remove(o.screenshotPath);

  // The directory does not exist, so the picture cannot be written. The run must then return 1 and
  // log the reason, not pass silently. The same engine is used for this second run.
  o.screenshotPath = (TempPath("no-such-dir") / "shot.png").string();
  EXPECT_EQ(RunWindowed(engine, o), 1);
  EXPECT_NE(EngineLines().back().find("screenshot not written"), std::string::npos);
}

// What one tick's input looked like to the game.
struct TickInput {
  bool down, up;
  PointerPosition at;
  bool escape, h;
  // The window's width and height as the game sees them; the underscore keeps the height apart
  // from the H key above.
  int w, h_;
};

TEST_F(WindowRun, MouseAndKeysReachTheGameAndAClickIsSplitOverTwoTicks) {
  Engine engine;
  RedCubeScene(engine.GetScene());
  std::vector<TickInput> ticks;
  WindowOptions o;
  o.frames = 5;
  o.width = 400;
  o.height = 700;
  o.onTickInput = [&](Engine&, Input& in) {
    ticks.push_back({in.PointerWentDown(), in.PointerWentUp(), in.Pointer(), in.KeyWentDown(Key::Escape),
                     in.KeyWentDown(Key::H), in.ScreenWidth(), in.ScreenHeight()});
  };
  // After the first frame: Escape, a click quicker than a tick, then H.
  o.onFrame = [&](Engine& e) {
    // Events are pushed once, after the first frame, so ticks[0] stays free of input and ticks[1]
    // is the first that can see them.
    if (e.GetScene().GetTime().frame != 1) return;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = 100, ev.button.y = 200;
    SDL_PushEvent(&ev);
    // The same event is reused, so the button is still the left one; only the type and the place
    // change.
    ev.type = SDL_MOUSEBUTTONUP;
    ev.button.x = 110, ev.button.y = 210;
    SDL_PushEvent(&ev);
    key.key.keysym.sym = SDLK_h;
    SDL_PushEvent(&key);
  };
  int rc = RunWindowed(engine, o);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(ticks.size(), 5u);
  EXPECT_FALSE(ticks[0].down || ticks[0].up || ticks[0].escape);
  EXPECT_EQ(ticks[0].w, 400) << "screen size follows the window";
  EXPECT_EQ(ticks[0].h_, 700);
  // Offscreen and Xvfb windows have no DPI scaling: window coordinates are pixels.
  EXPECT_TRUE(ticks[1].down && !ticks[1].up);
  EXPECT_EQ(ticks[1].at.x, 100);
  EXPECT_EQ(ticks[1].at.y, 200);
  EXPECT_TRUE(ticks[1].escape);
  EXPECT_FALSE(ticks[1].h) << "H came after the release, so it comes with it";
  EXPECT_TRUE(ticks[2].up && !ticks[2].down) << "the release waits for the next tick";
  // The pointer moves to the release point together with the release. ticks[1] still shows 100, so
  // the game sees the press where it was made.
  EXPECT_EQ(ticks[2].at.x, 110);
  EXPECT_TRUE(ticks[2].h);
  EXPECT_FALSE(ticks[2].escape) << "a key goes down on one tick only";
  EXPECT_FALSE(ticks[3].down || ticks[3].up);
}

TEST_F(WindowRun, RealTimeRunEndsWhenTheGameQuits) {
  Engine engine;
  RedCubeScene(engine.GetScene());
  engine.GetScene().CreateObject("quitter").AddComponent<QuitAfter>().frames = 12;
  WindowOptions o;
  // Without vsync the display does not slow the drawing, so the time measured below comes from the
  // tick clock.
  o.vsync = false;
  int drawn = 0;
  o.onFrame = [&](Engine&) { ++drawn; };
  Uint64 start = SDL_GetPerformanceCounter();
  int rc = RunWindowed(engine, o);
  double seconds = double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(engine.GetScene().GetTime().frame, 12u);
  // Ticks follow the clock: 12 of them take about 0.2 s, however fast frames are drawn.
  EXPECT_GE(seconds, 11 * kTickSeconds);
  // Integer division: at least 2 frames. A slow machine may run several ticks for one drawn frame,
  // while the upper bound of 12 says that no frame is drawn without a new tick.
  EXPECT_GE(drawn, 12 / 5);
  EXPECT_LE(drawn, 12);
}

// The window's own keys: F11 and Alt+Enter switch fullscreen and never reach the game;
// the place handed back at the end says fullscreen or not, and where the window was while
// it was not. Losing the focus reaches the game as the Pause key.
TEST_F(WindowRun, FullscreenKeysToggleTheWindowAndFocusLossSendsPause) {
  Engine engine;
  RedCubeScene(engine.GetScene());
  WindowOptions o;
  o.frames = 8;
  // The windowed place to start from. Its size must come back at the end although the run ends in
  // fullscreen.
  o.placement = WindowPlacement{{30, 40, 360, 640}, false};
  std::vector<WindowPlacement> seen;
  std::vector<bool> returns, pauses;
  o.onTickInput = [&](Engine&, Input& in) {
    returns.push_back(in.KeyWentDown(Key::Return));
    pauses.push_back(in.KeyWentDown(Key::Pause));
  };
  auto key = [](SDL_Keycode k, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  };
  o.onFrame = [&](Engine& e) {
    const uint64_t f = e.GetScene().GetTime().frame;
    // Three switches in all: on after frame 1, off after frame 3, on again after frame 5.
    if (f == 1) key(SDLK_F11, KMOD_NONE);
    if (f == 3) key(SDLK_RETURN, KMOD_LALT);
    if (f == 5) {
      key(SDLK_F11, KMOD_NONE);
      SDL_Event lost{};
      lost.type = SDL_WINDOWEVENT;
      lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      SDL_PushEvent(&lost);
    }
    if (f == 6) key(SDLK_RETURN, KMOD_NONE);
  };
  o.onPlacement = [&](const WindowPlacement& p) { seen.push_back(p); };
  ASSERT_EQ(RunWindowed(engine, o), 0);
  // The place is handed back once for the whole run, not at each switch.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].fullscreen) << "F11, Alt+Enter, F11: fullscreen";
  EXPECT_EQ(seen[0].area.width, 360) << "the windowed size, not the screen's";
  EXPECT_EQ(seen[0].area.height, 640);
  // Alt+Enter, pushed after frame 3, would show at index 3 if it leaked through. The plain Return
  // pushed after frame 6 shows at index 6.
  EXPECT_EQ(returns, (std::vector<bool>{false, false, false, false, false, false, true, false}))
      << "only the plain Return reaches the game";
  // The focus is lost after frame 5, so Pause goes down in the sixth tick and in no other.
  EXPECT_EQ(pauses, (std::vector<bool>{false, false, false, false, false, true, false, false}));
}

}  // namespace
}  // namespace bv
