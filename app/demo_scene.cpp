#include "app/demo_scene.h"

#include <string>

#include "engine/core/log.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene.h"

namespace bv {
namespace {

// Says once a second of game time that the loop runs, using a routine and a delayed call.
class Heartbeat : public Cloneable<Heartbeat, Behaviour> {
 public:
  void Start() override { StartRoutine(Beat()); }
  bool CallMethod(std::string_view m) override {
    if (m != "Hello") return false;
    LogConsole("Brick Volley: the game loop is running");
    return true;
  }

 private:
  Routine Beat() {
    Invoke("Hello", 0);
    for (int second = 1;; ++second) {
      co_await WaitSeconds(1.0f);
      LogConsole("second " + std::to_string(second) + " (frame " + std::to_string(GetTime().frame) + ")");
    }
  }
};

}  // namespace

void BuildDemoScene(Scene& scene) { scene.CreateObject("Heartbeat").AddComponent<Heartbeat>(); }

}  // namespace bv
