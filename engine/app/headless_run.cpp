/*
 * Runs the engine without drawing, either for a plain count of ticks or under a script. A script
 * is parsed first, with the verb names taken from the hooks; then each turn of the loop lets the
 * player queue a frame's input before the tick that feeds it. Parse errors and failed commands go
 * to stderr and give exit code 2.
 */
#include "engine/app/headless_run.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/app/script_player.h"
#include "engine/core/log.h"

namespace bv {

std::string EngineSnapshot(Engine& engine) {
  nlohmann::ordered_json j;
  j["frame"] = engine.GetScene().GetTime().frame;
  j["console"] = ConsoleLines();
  return j.dump();
}

std::set<ExtensionVerb> ScriptVerbs(const ScriptHooks& hooks) {
  std::set<ExtensionVerb> verbs;
  for (auto& [name, v] : hooks.verbs) verbs.insert({name, v.argCount});
  return verbs;
}

int RunHeadless(Engine& engine, const HeadlessOptions& options, const ScriptHooks& hooks) {
  engine.GetScene().GetInput().SetScreenSize(options.width, options.height);
  if (options.scriptPath.empty()) {
    long frames = options.frames >= 0 ? options.frames : 600;
    for (long i = 0; i < frames && !engine.QuitRequested(); ++i) engine.Tick(false);
    return 0;
  }

  ScriptParseResult parsed = LoadScript(options.scriptPath, ScriptVerbs(hooks));
  if (!parsed.Ok()) {
    std::fprintf(stderr, "brickvolley: %s\n", parsed.error.c_str());
    return 2;
  }
  ScriptPlayer player(engine, std::move(parsed.commands), hooks);
  engine.SetInputFeeder(&player);
  long ran = 0;
  // BeforeFrame comes last so that it runs no commands once the limit is reached: with frames = 3,
  // a dump placed after `wait 3` is not written.
  while (!engine.QuitRequested() && (options.frames < 0 || ran < options.frames) && player.BeforeFrame()) {
    engine.Tick(false);
    ++ran;
  }
  // The player is a local, so the engine must drop its pointer before this function returns.
  engine.SetInputFeeder(nullptr);
  if (!player.Error().empty()) {
    std::fprintf(stderr, "brickvolley: %s: %s\n", Printable(options.scriptPath).c_str(), player.Error().c_str());
    return 2;
  }
  return 0;
}

}  // namespace bv
