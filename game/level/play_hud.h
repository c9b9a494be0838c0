#pragma once
// The level screen's own feedback around the rules: the stage name in the top bar, Recall
// greyed while it can do nothing, the fast-forward button of a long volley, the first
// level's hint, and the pause when the window loses the focus. It reads the
// level controller and changes none of its state; fast-forward only sets how many whole
// ticks a drawn frame runs, so the volley plays exactly as it would at normal speed.
#include "engine/scene/behaviour.h"

namespace bv {

class Button;
class GameController;
class Text;

class PlayHud : public Cloneable<PlayHud, Behaviour> {
 public:
  ObjectRef<GameController> Controller;
  ObjectRef<Text> StageText;
  ObjectRef<Button> RecallButton;
  ObjectRef<GameObject> FastForwardButton;
  ObjectRef<Text> FastForwardText;
  // Shown on the game's very first level until the player's first volley there.
  ObjectRef<GameObject> FirstHint;
  float FastForwardAfter = 3;  // seconds a volley flies before the button shows
  int MaxSpeed = 3;

  int Speed() const { return speed_; }
  // Volleys fired since the level's first tap.
  int Volleys() const { return volleys_; }
  // Bound to the button: normal speed, then 2x, then 3x, then normal again.
  void FastForward();

  void Update() override;
  void OnDisable() override { SetSpeed(1); }

 private:
  void SetSpeed(int speed);
  bool VolleyInFlight() const;

  int speed_ = 1;
  float volleySeconds_ = 0;
  int volleys_ = 0;
  bool wasReady_ = false, wasWaiting_ = false;
  bool hintDone_ = false;
};

}  // namespace bv
