#include "game/level/play_hud.h"

#include <string>

#include "engine/scene/scene.h"
#include "engine/scene/systems.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/level/game_controller.h"

namespace bv {

bool PlayHud::VolleyInFlight() const {
  const GameController* gc = Controller.Get();
  if (!gc || !gc->WaitForBalls || !gc->isPlayerReady) return false;
  // A level can end with balls still out; the end panel ends the volley for the player.
  const GameObject* end = gc->GameEndMenu.Get();
  return !(end && end->ActiveInHierarchy());
}

void PlayHud::SetSpeed(int speed) {
  speed_ = speed;
  if (auto* app = GetScene().GetService<Application>()) app->SetTicksPerFrame(speed);
}

void PlayHud::FastForward() {
  if (!VolleyInFlight()) return;
  SetSpeed(speed_ >= MaxSpeed ? 1 : speed_ + 1);
}

void PlayHud::Update() {
  GameController* gc = Controller.Get();
  if (!gc) return;
  // The window lost the focus (or the Pause key): pause as Escape does during play, so the
  // player comes back to the options panel and a held volley, not to a lost level.
  if (GetInput().KeyWentDown(Key::Pause) && !gc->Paused) {
    GameObject* inGame = gc->InGameMenu.Get();
    if (inGame && inGame->ActiveSelf()) {
      if (GameObject* o = gc->OptionsMenu.Get()) o->SetActive(true);
      inGame->SetActive(false);
      gc->Pause();
    }
  }
  if (Text* t = StageText.Get()) {
    const auto stage = static_cast<size_t>(gc->CurrentStage);
    t->text = stage < gc->Stages.size() ? gc->Stages[stage].StageName : "";
  }
  if (gc->isPlayerReady && !wasReady_) volleys_ = 0;
  if (gc->WaitForBalls && !wasWaiting_) ++volleys_;
  wasReady_ = gc->isPlayerReady;
  wasWaiting_ = gc->WaitForBalls;

  if (GameObject* hint = FirstHint.Get()) {
    const bool firstLevel = gc->CurrentStage == 0 && gc->CurrentLevel == 0 && !gc->Stages.empty() &&
                            gc->Stages[0].UnlockedLevels <= 1;
    if (gc->WaitForBalls) hintDone_ = true;  // the first volley of the run ends the hint for good
    const bool show = !hintDone_ && firstLevel && gc->isPlayerReady && !gc->WaitForBricks && !gc->WaitForBalls;
    if (hint->ActiveSelf() != show) hint->SetActive(show);
  }

  const bool flying = VolleyInFlight();
  if (Button* recall = RecallButton.Get()) recall->SetInteractable(flying && !gc->TakeAllBallClicked);

  if (!flying) {
    volleySeconds_ = 0;
    if (speed_ != 1) SetSpeed(1);
  } else if (!gc->Paused) {
    volleySeconds_ += DeltaTime();
  }
  const bool offer = flying && !gc->TakeAllBallClicked && volleySeconds_ >= FastForwardAfter;
  if (GameObject* b = FastForwardButton.Get(); b && b->ActiveSelf() != offer) b->SetActive(offer);
  if (Text* t = FastForwardText.Get()) t->text = speed_ == 1 ? ">>" : std::to_string(speed_) + "x";
}

}  // namespace bv
