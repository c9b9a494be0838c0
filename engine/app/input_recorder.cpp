/*
 * Turns each tick's input state into script lines and joins frames without input into waits.
 * Record gathers one frame's commands, writes the pending wait before them and then counts the
 * frame itself as the start of the next wait. Finish, which the destructor also calls, writes the
 * last wait, so idle frames at the end of a session are kept.
 */
#include "engine/app/input_recorder.h"

#include <cstdio>
#include <vector>

#include "engine/core/log.h"

namespace bv {
namespace {

// Nine significant digits give back the same float when the script parser reads them.
std::string Point(const char* verb, PointerPosition p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s %.9g %.9g", verb, static_cast<double>(p.x), static_cast<double>(p.y));
  return buf;
}

}  // namespace

InputRecorder::InputRecorder(const std::filesystem::path& file) : path_(file) {
  out_.open(file, std::ios::binary | std::ios::trunc);
  if (!out_) LogEngine("record", "cannot write the input recording to '" + file.string() + "'; nothing is recorded");
}

InputRecorder::~InputRecorder() { Finish(); }

void InputRecorder::Line(const std::string& text) { out_ << text << '\n'; }

void InputRecorder::FlushWait() {
  if (idle_ > 0) Line("wait " + std::to_string(idle_));
  idle_ = 0;
}

void InputRecorder::Record(const Input& input) {
  if (!IsOpen()) return;
  if (frames_ == 0) {
    width_ = input.ScreenWidth();
    height_ = input.ScreenHeight();
    const std::string size = std::to_string(width_) + "x" + std::to_string(height_);
    Line("# brickvolley input recording on a " + size + " screen; replay it from the same stored data with");
    Line("#   brickvolley --headless --size " + size + " --script " + path_.filename().string());
  } else if ((input.ScreenWidth() != width_ || input.ScreenHeight() != height_) && !sizeChangeReported_) {
    // The screen size is not part of the script: a replay runs at one size throughout.
    sizeChangeReported_ = true;
    // The pending wait goes out first so that the note stands at the frame where the size changed.
    FlushWait();
    Line("# the screen became " + std::to_string(input.ScreenWidth()) + "x" + std::to_string(input.ScreenHeight()) +
         " here: a replay does not follow this run exactly from this frame on");
    LogEngine("record", "the window changed size; the recording replays exactly only up to here");
  }
  ++frames_;

  std::vector<std::string> lines;
  // Keys are written in enum order and before the pointer, so the order of presses within one
  // frame is not kept.
  for (int k = 0; k < static_cast<int>(Key::Count); ++k)
    if (input.KeyWentDown(static_cast<Key>(k))) lines.push_back("key " + std::string(KeyName(static_cast<Key>(k))));
  const PointerPosition p = input.Pointer();
  if (input.PointerWentDown() && input.PointerWentUp()) {
    // Both in one frame: whether the pointer is still held tells their order.
    if (input.PointerHeld()) {
      lines.push_back(Point("up", p));
      lines.push_back(Point("down", p));
    } else {
      lines.push_back(Point("down", p));
      lines.push_back(Point("up", p));
    }
  } else if (input.PointerWentDown()) {
    lines.push_back(Point("down", p));
  } else if (input.PointerWentUp()) {
    // Both up and down carry the position, so a separate move is needed only in a frame with
    // neither.
    lines.push_back(Point("up", p));
  } else if (p.x != last_.x || p.y != last_.y) {
    lines.push_back(Point("move", p));
  }
  last_ = p;

  if (lines.empty()) {
    ++idle_;
    return;
  }
  FlushWait();
  for (const std::string& l : lines) Line(l);
  // A press in frame 1, nothing in frames 2 and 3 and a release in frame 4 give down, wait 3, up:
  // the wait covers the press's own frame and the two idle ones.
  idle_ = 1;  // this frame itself
}

void InputRecorder::Finish() {
  if (!IsOpen()) return;
  FlushWait();
  out_.close();
  // Closing flushes the buffer, so a full disk may show only here; an earlier failed write also
  // leaves the fail state set.
  if (out_.fail()) LogEngine("record", "the input recording '" + path_.string() + "' could not be completed");
}

}  // namespace bv
