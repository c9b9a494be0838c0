// The stage catalogue: any stages.json gives a catalogue the game can prepare every level
// of, never a crash. Level paths are looked up beside the shipped levels.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/json_read.h"

#include "fuzz_game.h"
#include "game/assembly/main_scene.h"
#include "game/content/stage_catalogue.h"
#include "game/generation/bricks_spawner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The game's lean reader must take exactly what nlohmann/json takes: the catalogue's
  // messages for a text it refuses come from the latter.
  if (bool(bv::JsonDocument::Parse(text)) != nlohmann::json::accept(text)) std::abort();
  static const std::filesystem::path base = bv::DefaultAssetsDir();
  bv::StageCatalogue catalogue = bv::ParseStageCatalogue(text, base, "stages.json");
  if (catalogue.stages.empty()) std::abort();  // the built-in catalogue stands in

  // Every level of it prepared once, as Next and the level buttons do. The spawner holds
  // pointers into the catalogue: the old grid goes and they are let go before the swap.
  bv::fuzz::FuzzGame& g = bv::fuzz::Game();
  bv::Engine& engine = g.app->GetEngine();
  bv::BricksSpawner& spawner = *g.gc->_BrickSpawner;
  auto swapIn = [&](std::vector<bv::GameStage> stages) {
    g.gc->Restart(true);
    engine.Tick(false);
    spawner.CurrentLevel = nullptr;
    spawner.CurrentStage = nullptr;
    std::vector<bv::GameStage> old = std::move(g.gc->Stages);
    g.gc->Stages = std::move(stages);
    return old;
  };
  std::vector<bv::GameStage> shipped = swapIn(std::move(catalogue.stages));
  int prepared = 0;
  for (size_t s = 0; s < g.gc->Stages.size() && prepared < 64; ++s)
    for (size_t l = 0; l < std::max<size_t>(1, g.gc->Stages[s].Levels.size()) && prepared < 64; ++l, ++prepared) {
      g.gc->PlayLevel(static_cast<int>(s), static_cast<int>(l), true);
      engine.Tick(false);
    }
  swapIn(std::move(shipped));
  g.gc->PlayLevel(0, 0, true);
  engine.Tick(false);
  bv::fuzz::TrimLogs();
  return 0;
}
