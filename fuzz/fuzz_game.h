#pragma once
// The game the scene-level fuzz targets share: started once per process on a one-level
// catalogue, then given each input's level and ticked. Starting a game costs milliseconds,
// so one per input would leave the fuzzer little time for the inputs themselves.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/log.h"
#include "engine/image/image.h"
#include "engine/prefs/preference_store.h"
#include "game/assembly/game_app.h"
#include "game/level/game_controller.h"

namespace bv::fuzz {

struct FuzzGame {
  std::filesystem::path dir;
  std::unique_ptr<GameApp> app;
  MemoryPreferenceStore* prefs = nullptr;
  GameController* gc = nullptr;
};

// The folder of the fuzz catalogue: one open stage of one level, and a locked stage of two.
inline const std::filesystem::path& FuzzContent() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("bv_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    const uint8_t px[] = {200, 90, 60, 255, 0, 0, 0, 255, 200, 90, 60, 255};  // palette, value, one brick
    std::string err;
    SavePng(Image::FromRgba8(1, 3, {px, px + sizeof px}), d / "map.png", &err);
    std::ofstream(d / "stages.json") << R"({"stages":[{"StageName":"Fuzz","Locked":false,"UnlockedLevels":1,)"
                                     << R"("Levels":[{"LevelMap":"map.png","AllSidePadding":2}]},)"
                                     << R"({"StageName":"Two","Levels":[{"LevelMap":"map.png"},{"LevelMap":"map.png"}]}]})";
    return d;
  }();
  return dir;
}

// A game on the fuzz catalogue over `store`, started and one tick in: the level is prepared.
inline std::unique_ptr<GameApp> StartGame(std::unique_ptr<PreferenceStore> store) {
  SetLogEcho(false);
  GameAppOptions o;
  o.content.catalogueFile = FuzzContent() / "stages.json";
  o.prefs = std::move(store);
  auto app = std::make_unique<GameApp>(std::move(o));
  app->Start();
  app->GetEngine().Tick(false);
  return app;
}

inline FuzzGame& Game() {
  static FuzzGame g = [] {
    FuzzGame f;
    f.dir = FuzzContent();
    auto store = std::make_unique<MemoryPreferenceStore>();
    store->SetString("Privacy Policy", "SET");
    f.prefs = store.get();
    f.app = StartGame(std::move(store));
    f.gc = GameController::Find(f.app->GetScene());
    ClearConsole();
    ClearEngineLines();
    return f;
  }();
  return g;
}

// The logs are kept in memory; a long run must not grow them without end.
inline void TrimLogs() {
  if (EngineLines().size() > 1000) ClearEngineLines();
  if (ConsoleLines().size() > 1000) ClearConsole();
}

}  // namespace bv::fuzz
