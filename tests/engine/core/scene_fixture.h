#pragma once
// A scene driven through the tick's core steps, with a behaviour that records its calls.
#include <string>
#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/scene.h"

namespace bv::test {

inline void Tick(Scene& s) {
  s.BeginFrame();
  s.RunStarts();
  s.RunUpdates();
  s.RunRoutines();
  s.FlushDestroys();
  s.RunEndOfFrame();
}

// Appends "<name>:<callback>" to a shared journal for every lifecycle call.
class Recorder : public Cloneable<Recorder, Behaviour> {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string tag = "r";
  int field = 0;
  int seenInStart = -1;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { seenInStart = field; Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDestroy() override { Note("OnDestroy"); }
  bool CallMethod(std::string_view m) override {
    if (m == "Ping") { Note("Ping"); return true; }
    return false;
  }

 private:
  void Note(const char* what) {
    if (journal) journal->push_back(tag + ":" + what);
  }
};

}  // namespace bv::test
