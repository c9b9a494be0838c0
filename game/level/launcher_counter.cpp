#include "game/level/launcher_counter.h"

#include <string>

#include "engine/render/text_label.h"
#include "game/level/game_controller.h"

namespace bv {

void LauncherCounter::Update() {
  auto* label = GetComponent<TextLabel>();
  GameController* gc = Controller.Get();
  if (!label || !gc) return;
  if (!gc->isPlayerReady || gc->WaitForBricks) {
    label->text.clear();
  } else if (gc->WaitForBalls) {
    const int left = gc->BallStartCount - gc->ArrivedBallCount;
    label->text = left > 0 ? "x" + std::to_string(left) : "";
  } else {
    label->text = "x" + std::to_string(gc->BallStartCount);
  }
}

}  // namespace bv
