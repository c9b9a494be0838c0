// The cost of one game tick during a volley: the whole headless tick of the shipped scene
// (input, physics and its contacts, every behaviour, routines, animators, destroys) with
// every ball of the volley in flight among the bricks.
//   bench_game_volley --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The first size is the engine-overhead case, compared with bench_plain_box2d_volley; the
// other four show how the tick grows with the board.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/physics/physics_world.h"
#include "volley_scene.h"

namespace bv::bench {
namespace {

// Apart, so a profiler can be told to look at the measured ticks only
// (valgrind --tool=callgrind --toggle-collect='*MeasuredTick*').
__attribute__((noinline)) void MeasuredTick(Engine& engine) { engine.Tick(false); }

void BM_GameVolleyTick(benchmark::State& state) {
  Volley v = MakeVolley(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!v.app) {
    state.SkipWithError("the volley could not be set up");
    return;
  }
  Engine& engine = v.app->GetEngine();
  for (int i = 0; i < kWarmUpTicks; ++i) engine.Tick(false);
  // For attaching a sampling profiler to the measured ticks only: perf record -p PID.
  if (std::getenv("BV_BENCH_SAY_READY")) std::fprintf(stderr, "ready %d\n", static_cast<int>(::getpid()));
  for (auto _ : state) MeasuredTick(engine);
  state.counters["balls_in_flight"] = BallsInFlight(*v.gc);
  state.counters["bricks"] = static_cast<double>(v.gc->RemainingBricks.Count());
  if (auto* world = v.app->GetScene().GetService<PhysicsWorld>())
    state.counters["bodies"] = static_cast<double>(world->BodyCount());
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  v.app.reset();
  std::filesystem::remove_all(v.dir);
}
BENCHMARK(BM_GameVolleyTick)->Apply(VolleySizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameVolleyTick)->Apply(LargeVolleySize)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bv::bench

BENCHMARK_MAIN();
