// Brick destruction feedback: bursts in the brick's colour, the loss burst one brick per
// frame, and the rate-limited pop sound. The clear is found here too.
#include "engine/audio/audio_source.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/scene.h"
#include "game/ball/ball.h"
#include "game/brick/brick.h"
#include "game/level/game_controller.h"
#include "game/manager/game_manager.h"

namespace bv {

void GameController::BurstAt(Brick& b) {
  const GameObject* fx = BrickDestroyFX.Get();
  if (!fx) return;
  GameObject& burst = GetScene().Instantiate(*fx, b.GetTransform().Position(), Quaternion::Identity());
  Color c = Color::Clear();
  // The colour comes from the property block, where BricksSpawner::SetObjectColor puts it under
  // the same "_Color" name. A brick without a mesh renderer gives a clear burst.
  if (auto* mesh = b.GetGameObject().GetComponentInChildren<MeshRenderer>(true)) {
    MaterialPropertyBlock block;
    mesh->GetPropertyBlock(block);
    c = block.GetColor("_Color");
  }
  if (auto* ps = burst.GetComponent<ParticleSystem>()) ps->startColor = c;
  GetScene().Destroy(&burst, 2.0f);
}

void GameController::SpawnBrickDestroyFX(Brick* b) {
  if (!b) return;
  BurstAt(*b);
  if (Game_Manager* manager = Manager()) manager->Vibrate(BrickDestroyVibrateDuration);
  // An empty list means the level is cleared, so the last brick must have left RemainingBricks
  // before this call.
  if (!RemainingBricks.Empty()) return;
  GameClear();
  // Stopped before the balls are sent back, so the volley launches no more of them.
  if (ShootRoutine.IsSet()) StopRoutine(ShootRoutine);
  for (size_t i = 0; i < RemainingBalls.Count(); ++i) {
    Ball* ball = RemainingBalls[i].Get();
    if (!ball) continue;
    ball->MovingToSpawner = true;
    if (auto* trail = ball->GetComponent<TrailRenderer>()) trail->SetEnabled(false);
  }
}

// Both lists are held by reference across the waits, so they must outlive the routine. Special
// bricks go first and without a burst.
Routine GameController::DestroyBricks(VersionedList<ObjectRef<Brick>>& bricks,
                                      VersionedList<ObjectRef<Brick>>& specialBricks) {
  brickDestroyed = true;
  const auto specialVersion = specialBricks.GetVersion();
  for (size_t i = 0; i < specialBricks.Count(); ++i) {
    if (Brick* b = specialBricks[i].Get()) GetScene().Destroy(&b->GetGameObject());
    co_await WaitSeconds(0.0001f);
    // A change to the special list ends the whole routine, and the ordinary bricks are then left
    // standing.
    if (specialBricks.ChangedSince(specialVersion)) co_return;
  }
  const auto version = bricks.GetVersion();
  for (size_t i = 0; i < bricks.Count(); ++i) {
    if (Brick* b = bricks[i].Get()) {
      BurstAt(*b);
      GetScene().Destroy(&b->GetGameObject());
    }
    // The wait is far shorter than a frame, so it serves to hand control back between bricks. An
    // empty reference costs a wait too.
    co_await WaitSeconds(0.0001f);
    if (bricks.ChangedSince(version)) co_return;
  }
}

void GameController::PlayPopSound() {
  // A pop that comes too early is dropped, not queued, and does not restart the delay.
  if (PopSoundTick < PopSoundMinDelay) return;
  if (auto* source = GetComponent<AudioSource>()) source->Play();
  PopSoundTick = 0;
}

}  // namespace bv
