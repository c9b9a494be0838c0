#include "game/level/volley_sounds.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/scene.h"
#include "game/ball/ball.h"
#include "game/level/game_controller.h"

namespace bv {

void VolleySounds::Update() {
  GameController* gc = Controller.Get();
  if (!gc) return;
  sinceLaunch_ += DeltaTime();
  const GameObject* end = gc->GameEndMenu.Get();
  const bool levelOver = end && end->ActiveSelf();
  if (!gc->WaitForBalls) {
    if (lastToFire_ >= 0 && !levelOver)
      if (AudioSource* s = HomeSource.Get()) s->Play();
    lastToFire_ = -1;
    return;
  }
  int toFire = 0;
  for (size_t i = 0; i < gc->RemainingBalls.Count(); ++i)
    if (const Ball* b = gc->RemainingBalls[i].Get(); b && !b->Shooted && !b->MovingToSpawner) ++toFire;
  // A volley's first ball may leave in the frame its balls are made.
  const int before = lastToFire_ >= 0 ? lastToFire_ : gc->BallStartCount;
  // A recall calls the balls still in the launcher home too: they never leave it.
  if (toFire < before && sinceLaunch_ >= MinLaunchGap && !levelOver && !gc->TakeAllBallClicked)
    if (AudioSource* s = LaunchSource.Get()) {
      s->Play();
      sinceLaunch_ = 0;
    }
  lastToFire_ = toFire;
}

}  // namespace bv
