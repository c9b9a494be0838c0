#include "engine/app/headless_run.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/log.h"

namespace bv {
namespace {

// Plays a script one frame at a time: BeforeFrame runs the commands up to the next wait
// (queuing this frame's input), Feed hands the queued input to the tick.
class ScriptPlayer final : public InputFeeder, public ScriptFrame {
 public:
  ScriptPlayer(Engine& engine, std::vector<ScriptCommand> commands, const ScriptHooks& hooks)
      : engine_(engine), commands_(std::move(commands)), hooks_(hooks) {}

  // False when the run should end before this frame (end of script, quit, error).
  bool BeforeFrame() {
    if (waitLeft_ > 0) {
      --waitLeft_;
      return true;
    }
    while (pc_ < commands_.size()) {
      const ScriptCommand& c = commands_[pc_++];
      if (c.verb == "wait") {
        if (c.frames == 0) continue;
        waitLeft_ = c.frames - 1;
        return true;
      }
      if (!Execute(c)) return false;
    }
    return false;
  }

  const std::string& Error() const { return error_; }

  void Feed(Input& input) override {
    // What the previous frame put off comes first, then this frame's own input.
    std::vector<Pending> now = std::move(later_);
    now.insert(now.end(), pending_.begin(), pending_.end());
    later_ = std::move(next_);
    next_.clear();
    pending_.clear();
    for (const Pending& p : now) {
      switch (p.kind) {
        case Pending::Down: input.PointerDownAt({p.x, p.y}); break;
        case Pending::Move: input.PointerMoveTo({p.x, p.y}); break;
        case Pending::Up: input.PointerUpAt({p.x, p.y}); break;
        case Pending::KeyPress: input.KeyDown(p.key); break;
      }
    }
  }

  void Down(float x, float y) override { pending_.push_back({Pending::Down, x, y, {}}); }
  void Move(float x, float y) override { pending_.push_back({Pending::Move, x, y, {}}); }
  void Up(float x, float y) override { pending_.push_back({Pending::Up, x, y, {}}); }
  void KeyDown(Key key) override { pending_.push_back({Pending::KeyPress, 0, 0, key}); }
  void UpNextFrame(float x, float y) override { next_.push_back({Pending::Up, x, y, {}}); }

 private:
  struct Pending {
    enum Kind { Down, Move, Up, KeyPress } kind;
    float x, y;
    Key key;
  };

  bool Execute(const ScriptCommand& c) {
    const std::string where = "script line " + std::to_string(c.line) + ": ";
    if (c.verb == "down") {
      Down(c.x, c.y);
    } else if (c.verb == "move") {
      Move(c.x, c.y);
    } else if (c.verb == "up") {
      Up(c.x, c.y);
    } else if (c.verb == "key") {
      KeyDown(*KeyFromName(c.args[0]));
    } else if (c.verb == "quit") {
      return false;
    } else if (c.verb == "dump") {
      std::string text = hooks_.snapshot ? hooks_.snapshot(engine_) : EngineSnapshot(engine_);
      std::ofstream out(c.args[0], std::ios::binary | std::ios::trunc);
      out << text << '\n';
      if (!out) return Fail(where + "cannot write the snapshot to '" + c.args[0] + "'");
    } else if (auto it = hooks_.verbs.find(c.verb); it != hooks_.verbs.end()) {
      std::string err = it->second.handler(engine_, c, *this);
      if (!err.empty()) return Fail(where + err);
    }
    return true;
  }

  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  Engine& engine_;
  std::vector<ScriptCommand> commands_;
  const ScriptHooks& hooks_;
  std::vector<Pending> pending_;
  std::vector<Pending> next_;   // queued this frame for the next one
  std::vector<Pending> later_;  // due in the frame being fed
  size_t pc_ = 0;
  long waitLeft_ = 0;
  std::string error_;
};

}  // namespace

std::string EngineSnapshot(Engine& engine) {
  nlohmann::ordered_json j;
  j["frame"] = engine.GetScene().GetTime().frame;
  j["console"] = ConsoleLines();
  return j.dump();
}

int RunHeadless(Engine& engine, const HeadlessOptions& options, const ScriptHooks& hooks) {
  engine.GetScene().GetInput().SetScreenSize(options.width, options.height);
  if (options.scriptPath.empty()) {
    long frames = options.frames >= 0 ? options.frames : 600;
    for (long i = 0; i < frames && !engine.QuitRequested(); ++i) engine.Tick(false);
    return 0;
  }

  std::set<ExtensionVerb> verbs;
  for (auto& [name, v] : hooks.verbs) verbs.insert({name, v.argCount});
  ScriptParseResult parsed = LoadScript(options.scriptPath, verbs);
  if (!parsed.Ok()) {
    std::fprintf(stderr, "brickvolley: %s\n", parsed.error.c_str());
    return 2;
  }
  ScriptPlayer player(engine, std::move(parsed.commands), hooks);
  engine.SetInputFeeder(&player);
  long ran = 0;
  while (!engine.QuitRequested() && (options.frames < 0 || ran < options.frames) && player.BeforeFrame()) {
    engine.Tick(false);
    ++ran;
  }
  engine.SetInputFeeder(nullptr);
  if (!player.Error().empty()) {
    std::fprintf(stderr, "brickvolley: %s: %s\n", options.scriptPath.c_str(), player.Error().c_str());
    return 2;
  }
  return 0;
}

}  // namespace bv
