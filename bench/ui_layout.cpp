// Cost of the interface's per-frame work on a screen the size of the game's: the draw list
// the renderer builds every frame, and the ray cast behind every press and every
// "is the pointer over the interface" question.
#include "engine/ui/ui_layout.h"

#include <benchmark/benchmark.h>

#include <string>

#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace {

using namespace bv;

GameObject& Element(Scene& scene, Transform& parent, Vec2 corner, Vec2 size, Vec2 offset) {
  GameObject& g = scene.CreateObject("element", &parent);
  g.AddComponent<UiRect>().Pinned(corner, size, offset);
  g.AddComponent<UiImage>();
  return g;
}

void Label(Scene& scene, GameObject& parent, const std::string& text) {
  GameObject& g = scene.CreateObject("label", &parent.GetTransform());
  g.AddComponent<Text>().text = text;
}

// Eight panels of four labelled buttons, every panel shown (the worst case), and a level
// browser of `levels` buttons, each with a number label and a lock mark.
void BuildScreen(Scene& scene, int levels) {
  GameObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  for (int p = 0; p < 8; ++p) {
    GameObject& panel = Element(scene, canvas.GetTransform(), {0.5f, 0.5f}, {600, 800}, {0, 0});
    Label(scene, panel, "Panel");
    for (int b = 0; b < 4; ++b) {
      GameObject& button = Element(scene, panel.GetTransform(), {0.5f, 0}, {400, 100}, {0, 150.0f + 120 * b});
      button.AddComponent<Button>();
      Label(scene, button, "Button");
    }
  }
  GameObject& grid = Element(scene, canvas.GetTransform(), {0, 0}, {720, 1000}, {0, 200});
  GridLayout& layout = grid.AddComponent<GridLayout>();
  layout.cellSize = {120, 120};
  layout.spacing = {20, 20};
  layout.columns = 5;
  for (int i = 0; i < levels; ++i) {
    GameObject& button = scene.CreateObject("level", &grid.GetTransform());
    button.AddComponent<UiImage>();
    button.AddComponent<Button>();
    Label(scene, button, std::to_string(i + 1));
    Element(scene, button.GetTransform(), {0.5f, 0.5f}, {40, 40}, {0, 0}).SetActive(i % 2 == 0);
  }
}

void BM_BuildDrawList(benchmark::State& state) {
  Scene scene;
  BuildScreen(scene, static_cast<int>(state.range(0)));
  size_t items = 0;
  for (auto _ : state) {
    auto list = BuildDrawList(scene, 1080, 1920);
    items = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_BuildDrawList)->Arg(20)->Arg(60);

void BM_RaycastAll(benchmark::State& state) {
  Scene scene;
  scene.GetInput().SetScreenSize(1080, 1920);
  UiEventSystem ui(scene);
  BuildScreen(scene, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ui.RaycastAll({540, 960}));
}
BENCHMARK(BM_RaycastAll)->Arg(20)->Arg(60);

}  // namespace

BENCHMARK_MAIN();
