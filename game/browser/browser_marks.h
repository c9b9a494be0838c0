#pragma once
// What the browser tells the player about their progress, on top of the open, video-opened
// and locked looks: each open level is marked cleared (a check badge) or current (the next
// to play, underlined), and the stage page says which stage it is and how far the player is
// ("Stage 1 of 5", "5/12").
//
// A level counts as cleared when the player has a best for it (see end_panel.h), or when a
// later level of its stage is open through play (not through a video): progress stored
// before bests were kept still shows.
#include <map>
#include <string>
#include <vector>

#include "engine/scene/behaviour.h"

namespace bv {

class GameController;
class Game_Manager;
class Text;

enum class LevelMark { Locked, Current, Cleared, Open };

// The marks of every level of stage `stage`, in level order.
std::vector<LevelMark> StageMarks(const GameController& gc, const std::map<std::string, int>& bests, int stage);

// On a level button, after its GameLevelOpen: shows the badge of the button's mark and the
// level's best stars. The badges are the button's third and fourth children, the stars' text
// its fifth.
class LevelMarkBadge : public Cloneable<LevelMarkBadge, Behaviour> {
 public:
  void Start() override;
  LevelMark Mark = LevelMark::Locked;
};

// On the browser card: the shown stage's number of all and its cleared count, and the stars
// earned in it of all it offers ("23 of 36").
class StageProgress : public Cloneable<StageProgress, Behaviour> {
 public:
  ObjectRef<Game_Manager> Manager;
  ObjectRef<Text> ProgressText;
  ObjectRef<Text> StarsText;
  void OnEnable() override { shown_ = -1; }
  void Update() override;

 private:
  int shown_ = -1;  // the stage the text was written for
};

// On the locked-stage offer: the other way in, through play ("or clear Stage 2 to open it":
// the last level of the stage before opens a closed stage).
class LockedStageWay : public Cloneable<LockedStageWay, Behaviour> {
 public:
  ObjectRef<Game_Manager> Manager;
  ObjectRef<Text> WayText;
  void Update() override;
};

}  // namespace bv
