/*
 * Rewrites a text label on each update from the controller's flags and ball counts, keeping no
 * state of its own, so a restart needs no reset here.
 */
#include "game/level/launcher_counter.h"

#include <string>

#include "engine/render/text_label.h"
#include "game/ball/ball.h"
#include "game/level/game_controller.h"

namespace bv {

void LauncherCounter::Update() {
  auto* label = GetComponent<TextLabel>();
  GameController* gc = Controller.Get();
  if (!label || !gc) return;
  if (!gc->isPlayerReady || gc->WaitForBricks) {
    label->text.clear();
  } else if (gc->WaitForBalls) {
    // While the launcher fires: the balls still to leave it; then: the balls still out.
    int toFire = 0;
    if (gc->CanShootBalls)
      for (size_t i = 0; i < gc->RemainingBalls.Count(); ++i)
        if (const Ball* b = gc->RemainingBalls[i].Get(); b && !b->Shooted && !b->MovingToSpawner) ++toFire;
    const int out = gc->BallStartCount - gc->ArrivedBallCount;
    // With 50 balls, none left to fire and 12 arrived, this reads "38 out"; once all are back it
    // is blank.
    label->text = toFire > 0 ? "x" + std::to_string(toFire) : out > 0 ? std::to_string(out) + " out" : "";
  } else {
    label->text = "x" + std::to_string(gc->BallStartCount);
  }
}

}  // namespace bv
