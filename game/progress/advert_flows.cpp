// The progress manager's advert flows: unlocking a stage or a level by a rewarded video,
// and the between-level adverts in their cycle of four finished levels.
#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "game/progress/game_manager.h"

namespace bv {

// The advertising adapter joins in its own change; until then the cycle is counted and
// logged so its timing can be seen, and locked content stays locked.
Advertisment* Game_Manager::Adverts() const { return nullptr; }

void Game_Manager::OpenLockedLevel(int, int) {}
void Game_Manager::OpenLockedStageWithAds(int) {}
void Game_Manager::UnlockSingleLevel(int, int) {}
void Game_Manager::CancelUnlock() {}

void Game_Manager::RequestAds() {
  if (FinishedLevelCount == 3) {
    LogConsole("Request Vid");
  } else if (FinishedLevelCount == 1) {
    LogConsole("Request Int");
  }
}

void Game_Manager::ShowAds(float Delay) {
  if (FinishedLevelCount == 2) {
    Invoke("ShowInt", Delay);
  } else if (FinishedLevelCount > 3) {
    Invoke("ShowVid", Delay);
    FinishedLevelCount = 0;
  }
}

void Game_Manager::ShowInt() {}
void Game_Manager::ShowVid() {}

}  // namespace bv
