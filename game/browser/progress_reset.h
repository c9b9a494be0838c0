#pragma once
// Starting over from the options, after a confirm: the stored progress, the last level
// played, the bests and the stars are erased, every stage's progress goes back to what the
// catalogue ships, and the first level is prepared. The settings (volume, vibration, the
// privacy notice) stay; the H key, which erases every key, is a different thing and stays.
#include <cstdint>
#include <vector>

#include "engine/scene/behaviour.h"

namespace bv {

class GameController;
class Game_Manager;
struct GameStage;

class ProgressReset final : public Cloneable<ProgressReset, Behaviour> {
 public:
  ObjectRef<GameController> Controller;
  ObjectRef<Game_Manager> Manager;
  ObjectRef<GameObject> ConfirmMenu;

  struct StageProgress {
    bool Locked = true;
    int32_t UnlockedLevels = 0;
    std::vector<int32_t> AdsUnlockedLevels;
  };
  // The catalogue's own progress, before the store's was loaded over it.
  std::vector<StageProgress> Shipped;
  void KeepShipped(const std::vector<GameStage>& stages);

  void Ask();      // shows the confirm
  void Confirm();  // erases, and starts over at the first level
};

}  // namespace bv
