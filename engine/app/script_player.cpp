/*
 * Steps through the parsed commands and queues their input for the tick. In each frame BeforeFrame
 * must run first and Feed once after it: the first fills the queues, the second hands them on. A
 * false from BeforeFrame ends the run, and an empty error_ then means a normal end.
 */
#include "engine/app/script_player.h"

#include <fstream>

#include "engine/core/log.h"

namespace bv {

bool ScriptPlayer::BeforeFrame() {
  if (waitLeft_ > 0) {
    --waitLeft_;
    return true;
  }
  while (pc_ < commands_.size()) {
    const ScriptCommand& c = commands_[pc_++];
    if (c.verb == "wait") {
      // A wait of 0 passes no frame, so the commands around it share one.
      if (c.frames == 0) continue;
      // This call already accounts for one frame: wait 3 returns true here and on the next two
      // calls.
      waitLeft_ = c.frames - 1;
      return true;
    }
    if (!Execute(c)) return false;
  }
  return false;
}

void ScriptPlayer::Feed(Input& input) {
  // What the previous frame put off comes first, then this frame's own input.
  std::vector<Pending> now = std::move(later_);
  now.insert(now.end(), pending_.begin(), pending_.end());
  // A release queued in next_ for frame 5 moves to later_ in that frame's Feed and is delivered
  // first in frame 6.
  later_ = std::move(next_);
  next_.clear();
  pending_.clear();
  for (const Pending& p : now) {
    switch (p.kind) {
      case Pending::Kind::Down: input.PointerDownAt({p.x, p.y}); break;
      case Pending::Kind::Move: input.PointerMoveTo({p.x, p.y}); break;
      case Pending::Kind::Up: input.PointerUpAt({p.x, p.y}); break;
      case Pending::Kind::KeyPress: input.KeyDown(p.key); break;
    }
  }
}

bool ScriptPlayer::Execute(const ScriptCommand& c) {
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
    if (!out) return Fail(where + "cannot write the snapshot to '" + Printable(c.args[0]) + "'");
  } else if (auto it = hooks_.verbs.find(c.verb); it != hooks_.verbs.end()) {
    std::string err = it->second.handler(engine_, c, *this);
    // A verb's message may quote the script's own words.
    if (!err.empty()) return Fail(where + Printable(err, 300));
  }
  return true;
}

bool ScriptPlayer::Fail(std::string message) {
  error_ = std::move(message);
  return false;
}

}  // namespace bv
