// The level controller: start-up, the per-frame input step, preparing a level and the
// reset after every volley, and the choice of the next level.
#include "game/level/game_controller.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/anim/animator.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "game/ball/ball.h"
#include "game/brick/brick.h"
#include "game/generation/bricks_spawner.h"
#include "game/level/end_panel.h"
#include "game/level/level_presenter.h"
#include "game/manager/game_manager.h"
#include "game/ui/menu.h"
#include "game/ui/notice.h"

namespace bv {

struct ErasedStore {
  std::vector<PreferenceStore::Entry> entries;
};


GameController* GameController::Find(Scene& scene) {
  if (Camera* cam = Camera::Main(scene))
    if (auto* c = cam->GetGameObject().GetComponent<GameController>()) return c;
  return scene.FindObjectOfType<GameController>();
}

Game_Manager* GameController::Manager() const { return GetScene().FindObjectOfType<Game_Manager>(); }

// Lets callers reach these three methods by name. Another method needs its own branch here, or the
// call returns false.
bool GameController::CallMethod(std::string_view m) {
  if (m == "EndAnim") EndAnim();
  else if (m == "SetCameraReady") SetCameraReady();
  else if (m == "SetCameraNotReady") SetCameraNotReady();
  else return false;
  return true;
}

void GameController::Start() {
  if (Game_Manager* manager = Manager()) manager->LoadStageData();
  if (auto* prefs = GetScene().GetService<PreferenceStore>()) {
    if (prefs->HasKey("LatestOpenedLevel")) CurrentLevel = prefs->GetInt("LatestOpenedLevel");
    if (prefs->HasKey("LatestOpenedStage")) CurrentStage = prefs->GetInt("LatestOpenedStage");
  }
  // Stored indices outside the catalogue (a catalogue that shrank, a hand-edited store)
  // fall back to the nearest stage and level instead of reading past the lists.
  if (!Stages.empty()) {
    CurrentStage = std::clamp(CurrentStage, 0, static_cast<int32_t>(Stages.size()) - 1);
    const auto levels = static_cast<int32_t>(Stages[static_cast<size_t>(CurrentStage)].Levels.size());
    CurrentLevel = std::clamp(CurrentLevel, 0, std::max(0, levels - 1));
  }
  if (BricksSpawner* spawner = _BrickSpawner.Get()) ListenToSpawner(*spawner);
  LevelPresenter::Listen(*this);
  Restart();
}

void GameController::Update() {
  Input& input = GetInput();
  if (input.KeyWentDown(Key::H))
    if (auto* prefs = GetScene().GetService<PreferenceStore>()) {
      // Pressed again while the notice still offers the Undo: the Undo gives back the first
      // press's keys too, with what was written since over them.
      std::map<std::string, PreferenceStore::Entry> keep;
      if (erased_)
        for (const PreferenceStore::Entry& e : erased_->entries) keep[e.key] = e;
      for (PreferenceStore::Entry& e : prefs->Entries()) keep[e.key] = std::move(e);
      auto taken = std::make_shared<ErasedStore>();
      for (auto& [key, e] : keep) taken->entries.push_back(std::move(e));
      erased_ = std::move(taken);
      prefs->DeleteAll();
      if (Notice* notice = StoreErasedNotice.Get()) notice->Show();
    }
  if (erased_ && !(StoreErasedNotice && StoreErasedNotice->GetGameObject().ActiveSelf())) erased_.reset();

  if (Paused) {
    isControlling = false;
  } else if (input.KeyWentDown(Key::Escape) && !Menu::TakesEscape(GetScene())) {
    // With a panel open the press only closes it: pausing too would leave the game paused
    // behind a panel whose close hides the options as well (the browser's exit hides every
    // menu panel), with nothing on screen to resume from.
    if (GameObject* o = OptionsMenu.Get()) o->SetActive(true);
    if (GameObject* m = InGameMenu.Get()) m->SetActive(false);
    SetPaused(true);
  }

  if (input.PointerWentDown()) {
    if (isPlayerReady) {
      if (CanAim() && !isPointerOverUI()) isControlling = true;
    } else if (!isPointerOverUI() && PlayerCanClick) {
      isPlayerReady = true;
      if (BricksSpawner* spawner = _BrickSpawner.Get()) spawner->GenerateBricks();
      if (Game_Manager* manager = Manager()) manager->RequestAds();
      if (auto* prefs = GetScene().GetService<PreferenceStore>()) {
        prefs->SetInt("LatestOpenedLevel", CurrentLevel);
        prefs->SetInt("LatestOpenedStage", CurrentStage);
      }
      onStarted.Invoke();
    }
  }

  // A level that ended while the pointer was held fires nothing (the end also stops the aim).
  if (input.PointerWentUp() && CanFire()) {
    CanShootBalls = true;
    WaitForBalls = true;
    isControlling = false;
    TakeAllBallClicked = false;
    ArrivedBallCount = 0;
    ShootRoutine = StartRoutine(ShootBalls());
    LevelPresenter::FoldShootLine(*this);
  }

  if (isControlling) Control();
  PopSoundTick = std::clamp(PopSoundTick + DeltaTime(), 0.0f, 2.0f);
}

void GameController::UndoStoreErase() {
  auto* prefs = GetScene().GetService<PreferenceStore>();
  if (!erased_ || !prefs) return;
  // Exactly what was there before the key: anything written since (a level start's save)
  // goes too, so nothing of the erased store is mixed with the new one.
  prefs->DeleteAll();
  for (const PreferenceStore::Entry& e : erased_->entries) {
    switch (e.kind) {
      case PreferenceStore::Entry::Kind::Int: prefs->SetInt(e.key, e.i); break;
      case PreferenceStore::Entry::Kind::Float: prefs->SetFloat(e.key, e.f); break;
      case PreferenceStore::Entry::Kind::String: prefs->SetString(e.key, e.s); break;
    }
  }
  erased_.reset();
  if (Notice* notice = StoreErasedNotice.Get()) notice->GetGameObject().SetActive(false);
}

void GameController::Restart() {
  // Every attempt at a level starts from the same physics, whatever was played before it.
  if (auto* physics = GetScene().GetService<PhysicsWorld>()) physics->StartAfresh();
  LevelEnded = false;
  if (EndPanel* panel = GameEndMenu ? GameEndMenu->GetComponent<EndPanel>() : nullptr) panel->Forget();
  ResetSettings(true);
  SetPaused(false);
  isPlayerReady = false;
  PlayerCanClick = false;
  brickDestroyed = false;
  TakeAllBallClicked = false;
  if (Stages.empty()) return;
  GameStage& stage = Stages[static_cast<size_t>(CurrentStage)];
  BallStartCount = stage.BallCountAdd + 50;
  BricksSpawner* spawner = _BrickSpawner.Get();
  if (spawner) spawner->CurrentStage = &stage;
  if (spawner && !stage.Levels.empty()) spawner->CurrentLevel = &stage.Levels[static_cast<size_t>(CurrentLevel)];
  if (spawner) spawner->StopGenerate();
  onPrepared.Invoke();
  if (CameraReady) {
    PlayerCanClick = true;
  } else if (auto* animator = GetComponent<Animator>()) {
    animator->SetTrigger("Start");
  } else {
    PlayerCanClick = true;  // no intro to wait for
  }
  if (Game_Manager* manager = Manager()) manager->SaveStageData();
}

// True destroys the bricks, false the balls. They are found by type in the scene, so objects that
// no list holds go too.
void GameController::DestroyAllOfType(bool bricks) {
  Scene& scene = GetScene();
  if (bricks) {
    for (Brick* b : scene.FindObjectsOfType<Brick>()) scene.Destroy(&b->GetGameObject());
  } else {
    for (Ball* b : scene.FindObjectsOfType<Ball>()) scene.Destroy(&b->GetGameObject());
  }
}

// Choosing this overload is what removes the bricks: the argument's value is not read, and
// PlayLevel passes false. The launch is stopped first so that it does not go on with balls about
// to be destroyed.
void GameController::Restart(bool) {
  if (ShootRoutine.IsSet()) StopRoutine(ShootRoutine);
  DestroyAllOfType(true);
  DestroyAllOfType(false);
  Restart();
}

Ball* GameController::MakeBall() {
  const GameObject* tmpl = BallPrefabs.Get();
  GameObject* spawner = BallSpawner.Get();
  if (!tmpl || !spawner) return nullptr;
  GameObject& g = GetScene().Instantiate(*tmpl, spawner->GetTransform().Position(), Quaternion::Identity(),
                                         &spawner->GetTransform());
  Ball* ball = g.GetComponent<Ball>();
  if (ball) {
    PlayConditions& c = *conditions_;
    c.BallMasterSpeed = BallMasterSpeed;
    c.Launcher = BallSpawner;
    c.LeftBorder = LeftBorder;
    c.RightBorder = RightBorder;
    c.TopBorder = TopBorder;
    c.BottomBorder = BottomBorder;
    ball->Conditions = conditions_;
    ListenToBall(*ball);
  }
  g.GetTransform().SetLocalScale({BallSize, BallSize, BallSize});
  RemainingBalls.Add(ObjectRef<Ball>(ball));
  return ball;
}

void GameController::SetPaused(bool paused) {
  Paused = paused;
  conditions_->Paused = paused;
}

void GameController::ListenToSpawner(BricksSpawner& spawner) {
  spawner.Conditions = conditions_;
  spawner.onGridCleared.Bind(this, [](GameController& gc) {
    gc.RemainingSpecialBricks.Clear();
    gc.RemainingBricks.Clear();
  });
  spawner.onBrickBuilt.Bind(this, [](GameController& gc, Brick& b) {
    gc.ListenToBrick(b);
    if (b.Properties.BrickType == BrickType::Unbreakable) {
      gc.RemainingSpecialBricks.Add(ObjectRef<Brick>(&b));
      return;
    }
    gc.RemainingBricks.Add(ObjectRef<Brick>(&b));
    gc.ChangeBallSize(b.GetTransform().LocalScale().Magnitude() / 2.0f);
  });
  // The list was filled in the order of making, top row first; play walks it bottom row first.
  spawner.onBuilding.Bind(this, [](GameController& gc, bool building) {
    if (!building) gc.RemainingBricks.Reverse();
    gc.WaitForBricks = building;
  });
}

void GameController::ListenToBrick(Brick& brick) {
  brick.onHit.Bind(this, [](GameController& gc, Brick&) { gc.isBallHitSomeBricks = true; });
  brick.onBurst.Bind(this, [](GameController& gc, Brick& b) {
    gc.RemainingBricks.Remove(ObjectRef<Brick>(&b));
    gc.SpawnBrickDestroyFX(&b);
  });
  brick.onCrossedEndLine.Bind(this, [](GameController& gc, Brick&) { gc.GameOver(); });
}

void GameController::ListenToBall(Ball& ball) {
  // The first ball home stays in sight at the launcher; the later ones are hidden there.
  ball.onArrived.Bind(this, [](GameController& gc, Ball& b, bool moveBrickDown) {
    if (gc.ArrivedBallCount > 0) b.Hide();
    gc.SomeBallArrived(moveBrickDown);
  });
  ball.onBrickHit.Bind(this, [](GameController& gc, Brick& b) {
    if (b.Properties.BrickType == BrickType::Normal) gc.PlayPopSound();
  });
}

void GameController::ResetSettings() {
  CanShootBalls = false;
  // A pause stays on through the turn's end (the last ball may come home under the options
  // panel); only a new attempt at a level, in Restart, starts unpaused.
  WaitForBalls = false;
  isControlling = false;
  brickDestroyed = false;
  TakeAllBallClicked = false;
  isBallHitSomeBricks = false;
  DestroyAllOfType(false);
  RemainingBalls.Clear();
  MakeBall();
}

// Clearing drops the references only; the brick objects stay in the scene.
void GameController::ResetSettings(bool ClearRemainingBricks) {
  if (ClearRemainingBricks) {
    RemainingBricks.Clear();
    RemainingSpecialBricks.Clear();
  }
  ResetSettings();
}

// Indices out of range go to the nearest valid one: with 3 stages, StageIdx 7 plays stage 2.
void GameController::PlayLevel(int StageIdx, int LevelIdx, bool RemoveBricks) {
  if (Stages.empty()) return;
  CurrentStage = std::clamp(StageIdx, 0, static_cast<int>(Stages.size()) - 1);
  const int levels = static_cast<int>(Stages[static_cast<size_t>(CurrentStage)].Levels.size());
  CurrentLevel = std::clamp(LevelIdx, 0, std::max(0, levels - 1));
  if (RemoveBricks)
    Restart(false);
  else
    Restart();
}

// Locks are not looked at here; GameClear and GameOver decide whether the Next button is offered.
// In a stage of 20 levels, going on from level 19 gives 20, which is past the end, so play moves
// to level 0 of the next stage.
void GameController::NextLevel() {
  if (Stages.empty()) return;
  CurrentLevel += 1;
  const int stages = static_cast<int>(Stages.size());
  const int levels = static_cast<int>(Stages[static_cast<size_t>(CurrentStage)].Levels.size());
  if (CurrentLevel > levels - 1) {
    if (CurrentStage + 1 <= stages - 1) {
      CurrentStage = std::clamp(CurrentStage + 1, 0, stages - 1);
      CurrentLevel = 0;
    } else {
      // The last stage has nothing after it, so its final level is played again. If that stage is
      // empty this gives -1, which PlayLevel raises to 0.
      CurrentLevel = levels - 1;
    }
  }
  PlayLevel(CurrentStage, CurrentLevel, false);
}

}  // namespace bv
