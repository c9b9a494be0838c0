#pragma once
// A volley in full flight in the real game, for the tick benchmarks: the shipped main scene
// on a generated level of N bricks (counters too high to ever break), M balls all flying at
// once on headings fanned across the field. The bottom border is renamed, so it reflects
// like the other walls and no ball ever goes home: every tick after set-up is the same kind
// of tick, however long the benchmark runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/image/image.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "game/assembly/game_app.h"
#include "game/ball/ball.h"
#include "game/bot/bot.h"
#include "game/level/game_controller.h"

namespace bv::bench {

inline std::filesystem::path ScratchDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("bv_bench_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A colour-mode map of `bricks` bricks, two cells in three filled, so balls find gaps to
// get in among them; the palette's one colour is worth 100.
inline Image BrickMap(int bricks) {
  int w = 10;
  while (w * w < bricks * 3 / 2) ++w;
  std::vector<std::vector<bool>> cells;
  for (int placed = 0, y = 0; placed < bricks; ++y) {
    cells.emplace_back(static_cast<size_t>(w), false);
    for (int x = 0; x < w && placed < bricks; ++x)
      if ((x + 2 * y) % 3 != 0) cells.back()[static_cast<size_t>(x)] = true, ++placed;
  }
  const int h = static_cast<int>(cells.size()) + 2;
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 0);
  auto set = [&](int x, int rowFromTop, std::array<uint8_t, 4> c) {
    for (int i = 0; i < 4; ++i) px[static_cast<size_t>((rowFromTop * w + x) * 4 + i)] = c[static_cast<size_t>(i)];
  };
  set(0, 0, {200, 90, 60, 255});  // palette
  set(0, 1, {0, 0, 0, 255});      // its value: 100
  for (size_t r = 0; r < cells.size(); ++r)
    for (int x = 0; x < w; ++x)
      if (cells[r][static_cast<size_t>(x)]) set(x, static_cast<int>(r) + 2, {200, 90, 60, 255});
  return Image::FromRgba8(w, h, std::move(px));
}

// The game started on a one-level catalogue of `map` in a scratch folder; `stageExtra`
// adds settings to the stage (",\"BallCountAdd\":7"). Null `app` when it failed.
struct Game {
  std::filesystem::path dir;
  std::unique_ptr<GameApp> app;
};

inline Game MakeGame(const std::string& name, const Image& map, std::unique_ptr<PreferenceStore> store,
                     const std::string& stageExtra = "") {
  SetLogEcho(false);
  Game g;
  g.dir = ScratchDir(name);
  std::string err;
  if (!SavePng(map, g.dir / "map.png", &err)) return g;
  std::ofstream(g.dir / "stages.json") << R"({"stages":[{"StageName":"Bench","Locked":false,"UnlockedLevels":1)"
                                       << stageExtra << R"(,"Levels":[{"LevelMap":"map.png","AllSidePadding":2}]}]})";
  store->SetString("Privacy Policy", "SET");  // a later run: no first-run notice over the field
  GameAppOptions o;
  o.content.catalogueFile = g.dir / "stages.json";
  o.content.soundsDir = DefaultAssetsDir() / "sounds";
  o.prefs = std::move(store);
  g.app = std::make_unique<GameApp>(std::move(o));
  if (!g.app->Start()) {
    g.app.reset();
    return g;
  }
  // Past the catalogue's caps on a level's size the map is handed to the level directly: a
  // benchmark measures maps larger than anyone may ship.
  GameLevel& level = GameController::Find(g.app->GetScene())->Stages.at(0).Levels.at(0);
  level.LevelMap = std::make_shared<const Image>(map);
  level.LevelMapPath = "map.png";
  return g;
}

struct Volley : Game {
  GameController* gc = nullptr;
};

// The game with the level built and every ball in flight. Null `app` when it failed.
// `record`, when given, keeps the physics world's Box2D calls from the level's start.
inline Volley MakeVolley(int balls, int bricks, Box2DCalls* record = nullptr) {
  Volley v;
  static_cast<Game&>(v) =
      MakeGame(std::to_string(balls) + "_" + std::to_string(bricks), BrickMap(bricks),
               std::make_unique<MemoryPreferenceStore>(),
               ",\"BallCountAdd\":" + std::to_string(balls - 50) + ",\"DamageMin\":-1000000");
  if (!v.app) return v;
  if (record) {
    PhysicsWorld* world = v.app->GetScene().GetService<PhysicsWorld>();
    if (!world) {
      v.app.reset();
      return v;
    }
    world->RecordBox2DCalls(record);
  }
  Engine& engine = v.app->GetEngine();
  v.gc = GameController::Find(v.app->GetScene());
  GameController& gc = *v.gc;

  // The bot starts the level and fires, as a player would; the volley is then taken over.
  std::ostringstream quiet;
  BotOptions bo;
  bo.check = false;
  bo.recallAfter = 1e9f;
  bo.quitWhenDone = false;
  bo.out = &quiet;
  Bot bot(engine, bo);
  engine.SetInputFeeder(&bot);
  for (long i = 0; i < 20L * bricks + 3000 && !gc.WaitForBalls; ++i) engine.Tick(false);
  engine.SetInputFeeder(nullptr);
  if (!gc.WaitForBalls) {
    v.app.reset();
    return v;
  }

  // All at once instead of one every 0.1 s, on headings fanned from left to right.
  gc.StopRoutine(gc.ShootRoutine);
  gc.CanShootBalls = false;
  const size_t n = gc.RemainingBalls.Count();
  for (size_t i = 0; i < n; ++i) {
    Ball* b = gc.RemainingBalls[i].Get();
    if (!b) continue;
    const float a = 0.25f + 2.64f * static_cast<float>(i) / static_cast<float>(n);
    b->GetTransform().SetRotation(Quaternion::LookRotation({std::cos(a), 0, std::sin(a)}, Vector3::Up()));
    b->Shooted = true;
  }
  if (GameObject* bottom = gc.BottomBorder.Get()) bottom->SetName("Bench Bottom Wall");
  for (int i = 0; i < 120; ++i) engine.Tick(false);  // the volley spreads out among the bricks
  return v;
}

// Ticks the game's world runs untimed before measuring, on top of the set-up above: a
// freshly built Box2D world keeps its contacts in tidy memory order and runs faster than
// one that has been stepping for a while. The bare loop replays the game's own Box2D calls
// up to the same tick, so both time the same steps of the same world.
inline constexpr int kWarmUpTicks = 300;

// BV_BENCH_ITERATIONS=N times exactly N ticks per size (for callgrind, where the
// instruction count per tick is the total over N).
inline void FixedTicksIfAsked(benchmark::internal::Benchmark* b) {
  if (const char* n = std::getenv("BV_BENCH_ITERATIONS"); n && std::atoi(n) > 0) b->Iterations(std::atoi(n));
}

// (balls, bricks): the engine-overhead case first, then the scaling curve.
inline void VolleySizes(benchmark::internal::Benchmark* b) {
  b->Args({57, 200})->Args({50, 100})->Args({200, 400})->Args({1000, 2000});
  FixedTicksIfAsked(b);
}

// The largest board, where a tick takes a good part of a second: both programs time the
// same number of ticks, so neither is judged on a shorter stretch than the other.
inline constexpr int kLargeBoardTicks = 20;
inline void LargeVolleySize(benchmark::internal::Benchmark* b) {
  b->Args({5000, 10000})->Iterations(kLargeBoardTicks);
  FixedTicksIfAsked(b);
}

inline int BallsInFlight(const GameController& gc) {
  int n = 0;
  for (const ObjectRef<Ball>& r : gc.RemainingBalls)
    if (const Ball* b = r.Get(); b && b->Shooted && !b->MovingToSpawner) ++n;
  return n;
}

}  // namespace bv::bench
