// One-off costs of the game: building a large level map (the first half of GenerateBricks:
// palette, grid scan, unbreakable bricks made, the rest listed), one SaveStageData with its
// SQLite write, and start-up of the headless game to its first tick.
//   bench_game_costs --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The store lives under the system's temporary folder; its write waits for the disk
// (synchronous FULL), so that figure is the disk's as much as ours.
#include <benchmark/benchmark.h>

#include "game/generation/bricks_spawner.h"
#include "game/manager/game_manager.h"
#include "volley_scene.h"

namespace bv::bench {
namespace {

// Colour mode, `side` x `side`: two cells in three breakable, one in twenty unbreakable.
Image SquareMap(int side) {
  std::vector<uint8_t> px(static_cast<size_t>(side * side * 4), 0);
  auto set = [&](int x, int rowFromTop, std::array<uint8_t, 4> c) {
    for (int i = 0; i < 4; ++i) px[static_cast<size_t>((rowFromTop * side + x) * 4 + i)] = c[static_cast<size_t>(i)];
  };
  const std::array<uint8_t, 4> kinds[] = {{200, 90, 60, 255}, {60, 90, 200, 255}, {90, 200, 60, 255}};
  const std::array<uint8_t, 4> unbreakable{60, 60, 60, 255};
  for (int i = 0; i < 3; ++i) set(i, 0, kinds[i]), set(i, 1, {0, 0, 0, static_cast<uint8_t>(60 + 60 * i)});
  set(side - 1, 0, unbreakable);
  for (int r = 2; r < side; ++r)
    for (int x = 0; x < side; ++x) {
      const int cell = r * side + x;
      if (cell % 20 == 0)
        set(x, r, unbreakable);
      else if (cell % 3 != 0)
        set(x, r, kinds[cell % 3]);
    }
  return Image::FromRgba8(side, side, std::move(px));
}

void BM_BuildMap128(benchmark::State& state) {
  Game g = MakeGame("map128", SquareMap(128), std::make_unique<MemoryPreferenceStore>());
  if (!g.app) return state.SkipWithError("no game");
  g.app->GetEngine().Tick(false);  // the level is prepared: the spawner has its level
  BricksSpawner& spawner = *GameController::Find(g.app->GetScene())->_BrickSpawner;
  for (auto _ : state) {
    spawner.GenerateBricks();
    state.PauseTiming();
    state.counters["listed"] = static_cast<double>(spawner.PossibleBricks.size());
    state.counters["unbreakable"] = static_cast<double>(spawner.UnbreakableBricks.size());
    spawner.StopGenerate();
    g.app->GetEngine().Tick(false);  // the last build's bricks go before the next one
    state.ResumeTiming();
  }
  g.app.reset();
  std::filesystem::remove_all(g.dir);
}
BENCHMARK(BM_BuildMap128)->Unit(benchmark::kMillisecond);

void BM_SaveStageData(benchmark::State& state) {
  const auto dbDir = ScratchDir("store");
  Game g = MakeGame("save", BrickMap(20), SqlitePreferenceStore::Open(dbDir / "preferences.db"));
  if (!g.app) return state.SkipWithError("no game");
  g.app->GetEngine().Tick(false);
  Game_Manager& manager = *g.app->GetScene().FindObjectOfType<Game_Manager>();
  GameController& gc = *GameController::Find(g.app->GetScene());
  int i = 0;
  for (auto _ : state) {
    gc.Stages[0].UnlockedLevels = 1 + (++i % 2);  // a real change each time
    manager.SaveStageData();
  }
  g.app.reset();
  std::filesystem::remove_all(g.dir);
  std::filesystem::remove_all(dbDir);
}
BENCHMARK(BM_SaveStageData)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The shipped content and a fresh store on disk: what `brickvolley --headless` does before
// its loop, without the process start.
void BM_StartupToFirstTick(benchmark::State& state) {
  SetLogEcho(false);
  const auto dir = ScratchDir("startup");
  const std::filesystem::path assets = DefaultAssetsDir();
  std::unique_ptr<GameApp> app;
  for (auto _ : state) {
    state.PauseTiming();  // the last run's tear-down and a fresh store are not start-up
    app.reset();
    std::filesystem::remove_all(dir / "data");
    state.ResumeTiming();
    GameAppOptions o;
    o.content.catalogueFile = assets / "stages.json";
    o.content.soundsDir = assets / "sounds";
    o.content.settingsFile = assets / "settings.json";
    o.prefs = SqlitePreferenceStore::Open(dir / "data" / "preferences.db");
    app = std::make_unique<GameApp>(std::move(o));
    if (!app->Start()) return state.SkipWithError("the game did not start");
    app->GetEngine().Tick(false);
  }
  app.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartupToFirstTick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bv::bench

BENCHMARK_MAIN();
