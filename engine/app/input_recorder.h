#pragma once
// Writes the input a run receives, tick by tick, as an input script (engine/input/script.h),
// so that a session played in the window replays headless to exactly the same state:
//   brickvolley --record run.txt            (play, then close the window)
//   brickvolley --headless --size WxH --script run.txt
// The game reads only the input's state at the end of each tick's feeding (pointer went
// down / up, held, position, keys that went down), so the recorder writes that state, not
// the window's raw events: one frame's commands, then a wait, with idle frames merged.
//
// A replay reaches the same state only from the same start: the same screen size (written
// in the script's first line), the same stored progress and settings (start both runs from
// the same data folder contents, for instance two fresh ones) and the same content.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/input.h"

namespace bv {

class InputRecorder {
 public:
  // Opens `file` for writing (replacing it). On failure IsOpen() is false and one "[record]"
  // line says why; Record and Finish then do nothing.
  explicit InputRecorder(const std::filesystem::path& file);
  ~InputRecorder();  // Finish()
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  bool IsOpen() const { return out_.is_open(); }

  // Once per tick, with the tick's input as the game is about to read it (a window run
  // calls it from WindowOptions::onTickInput).
  void Record(const Input& input);
  // Writes the frames still pending and closes the file; later calls do nothing.
  void Finish();

  long Frames() const { return frames_; }

 private:
  void Line(const std::string& text);
  void FlushWait();

  std::filesystem::path path_;
  std::ofstream out_;
  long frames_ = 0;
  long idle_ = 0;  // frames run since the last written commands, not yet written as a wait
  PointerPosition last_;  // where the replay's pointer stands now
  int width_ = 0, height_ = 0;
  bool sizeChangeReported_ = false;
};

}  // namespace bv
