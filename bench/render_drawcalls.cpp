// Draw calls and frame time of the GL renderer as the board fills up: bricks (a cube body
// with a colour override and a counter label each) and balls (a sphere with a trail each),
// a few bursts and a small UI, drawn offscreen at 720x1280.
//
//   SDL_VIDEODRIVER=offscreen ./bench_render_drawcalls
//
// Frame time covers Render plus glFinish, so the rasterisation (llvmpipe here) is counted.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/app/engine.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_label.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace bv {
namespace {

struct Gl {
  std::unique_ptr<GlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
  std::string error;
};

Gl& Context() {
  static Gl gl = [] {
    Gl g;
    GlWindowOptions o;
    o.visible = false;
    o.vsync = false;
    g.window = GlWindow::Create(o, &g.error);
    if (g.window) {
      g.renderer = std::make_unique<GlRenderer>();
      g.renderer->SetViewportSize(720, 1280);
    }
    return g;
  }();
  return gl;
}

// The game's board: a 9-unit-wide field seen from above and behind, bricks in a grid under a
// scaled parent, balls spread below them.
void BuildBoard(Engine& engine, int bricks, int balls) {
  Scene& s = engine.GetScene();
  GameObject& cam = s.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.GetTransform().SetPosition({0, 15, -6});
  cam.GetTransform().LookAt({0, 0, 4});
  cam.AddComponent<Camera>();

  int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(bricks))));
  GameObject& spawner = s.CreateObject("Bricks");
  spawner.GetTransform().SetPosition({-4.5f, 0.5f, 12});
  spawner.GetTransform().SetLocalScale(Vector3::One() * (9.0f / static_cast<float>(columns)));
  for (int i = 0; i < bricks; ++i) {
    GameObject& brick = s.CreateObject("brick", &spawner.GetTransform());
    brick.SetTag("Bricks");
    brick.GetTransform().SetLocalPosition({float(i % columns) + 0.5f, 0, -float(i / columns) - 0.5f});
    GameObject& body = s.CreateObject("body", &brick.GetTransform());
    body.GetTransform().SetLocalScale({0.92f, 0.92f, 0.92f});
    MeshRenderer& r = body.AddComponent<MeshRenderer>(MeshKind::Cube);
    MaterialPropertyBlock block;
    block.SetColor("_Color",
                   {0.3f + 0.7f * float(i % 7) / 7, 0.2f + 0.6f * float(i % 5) / 5, 0.9f - 0.1f * float(i % 3)});
    r.SetPropertyBlock(block);
    GameObject& label = s.CreateObject("label", &brick.GetTransform());
    label.GetTransform().SetLocalPosition({0, 0.5f, 0});
    label.AddComponent<TextLabel>(std::to_string(1 + i % 60)).size = 4.5f / static_cast<float>(columns);
  }

  GameObject& launcher = s.CreateObject("Launcher");
  launcher.GetTransform().SetPosition({0, 0.5f, 0});
  launcher.GetTransform().SetLocalScale({0.3f, 0.3f, 0.3f});
  for (int i = 0; i < balls; ++i) {
    GameObject& ball = s.CreateObject("ball", &launcher.GetTransform());
    ball.GetTransform().SetLocalPosition({float(i % 50) * 0.6f - 15, 0, float(i / 50 % 30) * 0.9f});
    ball.GetTransform().SetLocalScale(Vector3::One() * 0.866f);
    ball.AddComponent<MeshRenderer>(MeshKind::Sphere);
    ball.AddComponent<TrailRenderer>().startWidth = 0.15f;
  }
  for (int i = 0; i < bricks / 50 + 1; ++i) {
    GameObject& fx = s.CreateObject("burst");
    fx.GetTransform().SetPosition({float(i % 9) - 4, 0.5f, 6 + float(i / 9 % 6)});
    fx.AddComponent<ParticleSystem>().startColor = {1, 0.6f, 0.2f, 0.8f};
  }

  GameObject& canvas = s.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  for (int i = 0; i < 3; ++i) {
    GameObject& button = s.CreateObject("button", &canvas.GetTransform());
    button.AddComponent<UiRect>().Pinned({0.5f, 1}, {200, 90}, {float(i - 1) * 220, -40});
    button.AddComponent<UiImage>().cornerRadius = 20;
    GameObject& caption = s.CreateObject("caption", &button.GetTransform());
    caption.AddComponent<Text>().text = "Level " + std::to_string(i + 1);
  }

  // Let the balls move a little so every trail has a few points and the bursts are under way.
  for (int t = 0; t < 6; ++t) {
    for (Transform* b : launcher.GetTransform().Children())
      b->SetLocalPosition(b->LocalPosition() + Vector3{0.15f, 0, 0.35f});
    engine.Tick(false);
  }
}

void BM_RenderBoard(benchmark::State& state) {
  Gl& gl = Context();
  if (!gl.window) {
    state.SkipWithError(gl.error.c_str());
    return;
  }
  const int bricks = static_cast<int>(state.range(0)), balls = static_cast<int>(state.range(1));
  Engine engine;
  BuildBoard(engine, bricks, balls);
  Scene& scene = engine.GetScene();
  gl.renderer->Render(scene);  // warm-up: glyphs rasterised, buffers sized
  glFinish();
  for (auto _ : state) {
    gl.renderer->Render(scene);
    glFinish();
  }
  FrameStats st = gl.renderer->LastFrameStats();
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["meshes"] = st.meshes;
  state.counters["particles"] = st.particles;
  state.counters["ribbon_segments"] = st.ribbonSegments;
  state.counters["glyphs"] = st.glyphs;
  state.SetLabel(gl.window->GlDescription());
}

BENCHMARK(BM_RenderBoard)
    ->Args({100, 50})
    ->Args({400, 200})
    ->Args({2000, 1000})
    ->Args({10000, 5000})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace bv

BENCHMARK_MAIN();
