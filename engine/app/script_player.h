#pragma once
// Plays an input script one frame at a time: BeforeFrame runs the commands up to the next
// wait (queuing that frame's input and writing dumps), Feed hands the queued input to the
// tick. Headless runs drive the whole run with it; a windowed run can feed it through
// WindowOptions::onTickInput to look at a scripted game.
#include <string>
#include <vector>

#include "engine/app/headless_run.h"

namespace bv {

class ScriptPlayer final : public InputFeeder, public ScriptFrame {
 public:
  ScriptPlayer(Engine& engine, std::vector<ScriptCommand> commands, const ScriptHooks& hooks)
      : engine_(engine), commands_(std::move(commands)), hooks_(hooks) {}

  // False when the run should end before this frame (end of script, quit, error).
  bool BeforeFrame();
  // Empty unless a command failed: "script line N: what went wrong".
  const std::string& Error() const { return error_; }

  void Feed(Input& input) override;
  void Down(float x, float y) override { pending_.push_back({Pending::Kind::Down, x, y, {}}); }
  void Move(float x, float y) override { pending_.push_back({Pending::Kind::Move, x, y, {}}); }
  void Up(float x, float y) override { pending_.push_back({Pending::Kind::Up, x, y, {}}); }
  void KeyDown(Key key) override { pending_.push_back({Pending::Kind::KeyPress, 0, 0, key}); }
  void UpNextFrame(float x, float y) override { next_.push_back({Pending::Kind::Up, x, y, {}}); }

 private:
  struct Pending {
    enum class Kind { Down, Move, Up, KeyPress } kind;  // scoped: the feeder's Down, Move and Up are methods
    float x, y;
    Key key;
  };

  bool Execute(const ScriptCommand& c);
  bool Fail(std::string message);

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

}  // namespace bv
