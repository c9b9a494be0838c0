// brickvolley: the game's executable. Parses the command line, builds the engine with its
// systems and the game's scenes, then runs the window or the headless loop.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/demo_scene.h"
#include "engine/app/engine.h"
#include "engine/app/headless_run.h"
#include "engine/app/options.h"
#include "engine/prefs/preference_store.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bv::OptionsResult parsed = bv::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "brickvolley: %s (see brickvolley --help)\n", parsed.error.c_str());
    return 2;
  }
  const bv::RunOptions& o = parsed.options;
  if (o.help) {
    std::fputs(bv::HelpText().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("brickvolley %s\n", BV_VERSION);
    return 0;
  }

  std::filesystem::path dataDir = o.dataDir.empty() ? bv::DefaultDataFolder() : std::filesystem::path(o.dataDir);
  auto store = bv::SqlitePreferenceStore::Open(dataDir / "preferences.db");

  bv::Engine engine;
  bv::Scene& scene = engine.GetScene();
  scene.SetService<bv::PreferenceStore>(store.get());
  scene.SetSceneList({{"demo", bv::BuildDemoScene}});
  if (!scene.LoadSceneNow(0)) return 1;

  if (!o.headless) {
    std::fprintf(stderr, "brickvolley: the window is not built yet; running the headless game loop instead\n");
  }
  bv::HeadlessOptions h;
  h.frames = o.frames;
  h.scriptPath = o.scriptPath;
  h.width = o.width;
  h.height = o.height;
  int code = bv::RunHeadless(engine, h);
  std::printf("brickvolley: ran %llu frames (%.1f s of game time)\n",
              static_cast<unsigned long long>(scene.GetTime().frame), scene.GetTime().now);
  return code;
}
