// Whole input scripts played on the game's scene, with the game's own verbs carried out
// (`click` presses the named element, `aim` moves the pointer onto a field point): any
// script either is refused with a message or plays to its end, never a crash.
#include <cstdlib>
#include <string_view>

#include "engine/app/headless_run.h"
#include "engine/app/script_player.h"
#include "fuzz_game.h"
#include "game/assembly/game_snapshot.h"
#include "game/progress/game_stages_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Long enough for a volley to fly and the end panel to show; waits beyond are cut.
  constexpr long kMaxFrames = 1200;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const bv::ScriptHooks hooks = bv::GameScriptHooks();
  bv::ScriptParseResult script = bv::ParseScript(text, "fuzz.txt", bv::ScriptVerbs(hooks));
  if (!script.Ok()) return 0;
  // A dump writes a file wherever the script says: not from a fuzzer.
  for (const bv::ScriptCommand& c : script.commands)
    if (c.verb == "dump") return 0;

  auto store = std::make_unique<bv::MemoryPreferenceStore>();
  store->SetString("Privacy Policy", "SET");
  bv::PreferenceStore* prefs = store.get();
  std::unique_ptr<bv::GameApp> app = bv::fuzz::StartGame(std::move(store));
  bv::Engine& engine = app->GetEngine();
  engine.GetScene().GetInput().SetScreenSize(720, 1280);
  bv::ScriptPlayer player(engine, std::move(script.commands), hooks);
  engine.SetInputFeeder(&player);
  for (long frame = 0; frame < kMaxFrames && !engine.QuitRequested() && player.BeforeFrame(); ++frame)
    engine.Tick(false);
  engine.SetInputFeeder(nullptr);
  // A verb that fails says which line, and what it wanted.
  if (!player.Error().empty() && player.Error().rfind("script line ", 0) != 0) std::abort();
  if (prefs->HasKey("StageData") && !bv::GameStagesDataFromJson(prefs->GetString("StageData"), nullptr)) std::abort();
  bv::fuzz::TrimLogs();
  return 0;
}
