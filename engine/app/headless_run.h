#pragma once
// The headless run: the same tick as the window, no window and no sound, as fast as the
// machine goes, optionally driven by an input script (engine/input/script.h).
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/app/engine.h"
#include "engine/input/script.h"

namespace bv {

// What an extension verb may do for the frame about to run.
class ScriptFrame {
 public:
  virtual ~ScriptFrame() = default;
  virtual void Down(float x, float y) = 0;
  virtual void Move(float x, float y) = 0;
  virtual void Up(float x, float y) = 0;
  virtual void KeyDown(Key key) = 0;
  // The pointer goes up at the start of the next frame (a press and release a frame apart,
  // as a finger makes them).
  virtual void UpNextFrame(float x, float y) = 0;
};

// Returns an empty string on success, else what went wrong (the run stops with it).
using ScriptVerbHandler = std::function<std::string(Engine&, const ScriptCommand&, ScriptFrame&)>;

struct ScriptHooks {
  struct Verb {
    int argCount;  // -1: one or more
    ScriptVerbHandler handler;
  };
  std::map<std::string, Verb> verbs;
  // The JSON text that `dump` writes; the engine's own is the frame count and the console.
  std::function<std::string(Engine&)> snapshot;
};

struct HeadlessOptions {
  long frames = -1;        // stop after this many frames; -1: the script decides (600 without one)
  std::string scriptPath;  // empty: no script
  int width = 720, height = 1280;
};

// Runs until the script ends or says quit, the frame limit is reached, or the game quits.
// Returns the process exit code: 0, or 2 when the script is bad or a command failed.
int RunHeadless(Engine& engine, const HeadlessOptions& options, const ScriptHooks& hooks = {});

// The verbs of `hooks` in the form the script parser takes.
std::set<ExtensionVerb> ScriptVerbs(const ScriptHooks& hooks);

// The engine's part of every snapshot: {"frame":N,"console":[...]}.
std::string EngineSnapshot(Engine& engine);

}  // namespace bv
