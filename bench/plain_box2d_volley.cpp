// The floor under the game's volley tick: the Box2D calls the game's physics world made
// during bench_game_volley's volley (the same bodies made in the same order, every
// velocity, move, filter change and step), recorded from the level's start and made again
// on a world of its own, in a bare loop with no engine around it. Box2D is deterministic,
// so the replayed world is the game's world bit for bit, and both programs time the same
// steps: what the game spends beyond this is the engine's.
//   bench_plain_box2d_volley --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include "engine/physics/box2d_calls.h"
#include "volley_scene.h"

namespace bv::bench {
namespace {

// Apart, for a profiler (valgrind --tool=callgrind --toggle-collect='*MeasuredStep*').
__attribute__((noinline)) bool MeasuredStep(Box2DReplay& replay) { return replay.NextStep(); }

// Ticks the game runs ahead of the replay at a time: the measured loop pauses to record
// more when the replay has caught up. BV_BENCH_ITERATIONS ticks are recorded at once, so a
// fixed-length run never pauses.
int TicksAhead() {
  const char* n = std::getenv("BV_BENCH_ITERATIONS");
  return std::max(256, n ? std::atoi(n) : 0);
}

void BM_PlainBox2DVolleyStep(benchmark::State& state) {
  Box2DCalls calls;
  Volley v = MakeVolley(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), &calls);
  if (!v.app || calls.calls.empty()) {
    state.SkipWithError("the volley could not be set up, or its world was not recorded from its start");
    return;
  }
  Engine& engine = v.app->GetEngine();
  for (int i = 0; i < kWarmUpTicks; ++i) engine.Tick(false);
  const size_t measuredFrom = calls.steps;
  for (int i = TicksAhead(); i > 0; --i) engine.Tick(false);
  Box2DReplay replay(calls);
  while (replay.StepsDone() < measuredFrom) replay.NextStep();
  for (auto _ : state) {
    if (!MeasuredStep(replay)) {
      state.PauseTiming();
      for (int i = TicksAhead(); i > 0; --i) engine.Tick(false);
      state.ResumeTiming();
      MeasuredStep(replay);
    }
  }
  b2World& world = replay.World();
  state.counters["contacts"] = world.GetContactCount();
  state.counters["bodies"] = world.GetBodyCount();
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  v.app.reset();
  std::filesystem::remove_all(v.dir);
}
BENCHMARK(BM_PlainBox2DVolleyStep)->Apply(VolleySizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBox2DVolleyStep)->Apply(LargeVolleySize)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bv::bench

BENCHMARK_MAIN();
