#pragma once
// The one controller of level play: it plays a level by its rules (level_rules.h, whose
// catalogue, flags and phase it carries), over the scene: the input step, aiming and the
// volley, the balls and bricks it makes and hears from, the end of each turn, clear and
// loss, and the bursts of destroyed bricks. What the player sees and hears of the rules is
// the presenter's (level_presenter.h); the controller keeps the panels and texts it shows.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/versioned_list.h"
#include "engine/scene/behaviour.h"
#include "game/brick/play_conditions.h"
#include "game/level/level_rules.h"

namespace bv {

class AudioClip;
class AudioSource;
class Ball;
class Brick;
class BricksSpawner;
class LineRenderer;
class Notice;
class Text;

class GameController final : public Cloneable<GameController, Behaviour>, public LevelRules {
 public:
  std::shared_ptr<AudioClip> GameWinSound;
  std::shared_ptr<AudioClip> GameOverSound;
  ObjectRef<AudioSource> GameEndSource;
  int64_t BrickDestroyVibrateDuration = 30;
  int64_t GameOverVibrateDuration = 80;
  ObjectRef<LineRenderer> ShootLineRenderer;
  float ShootLineDistance = 20;
  Vector3 ShootTarget;
  ObjectRef<GameObject> BallPrefabs;
  ObjectRef<GameObject> BallSpawner;
  float SpeedUpBallDuration = 0;  // inert setting
  float BallMasterSpeed = 1;
  float ShootDelayPerBall = 0.1f;
  float BallSize = 1;
  VersionedList<ObjectRef<Ball>> RemainingBalls;
  ObjectRef<GameObject> BottomBorder, TopBorder, LeftBorder, RightBorder;
  VersionedList<ObjectRef<Brick>> RemainingBricks;
  VersionedList<ObjectRef<Brick>> RemainingSpecialBricks;
  ObjectRef<GameObject> BrickDestroyFX;
  ObjectRef<GameObject> CubeEndLine;
  ObjectRef<BricksSpawner> _BrickSpawner;
  float PopSoundMinDelay = 0.05f;
  ObjectRef<GameObject> InGameMenu;
  ObjectRef<GameObject> GameEndMenu;
  ObjectRef<GameObject> OptionsMenu;
  std::vector<ObjectRef<GameObject>> OnPlayingMenu;
  std::vector<ObjectRef<GameObject>> BeforePlayingMenu;
  ObjectRef<Text> GameEndMenuLevelText;
  ObjectRef<Text> GameEndMenuStageText;
  ObjectRef<Text> GameEndMenuStatusText;
  ObjectRef<Text> GameEndMenuInfoText;
  ObjectRef<Text> InGameMenuLevelText;
  ObjectRef<Text> BeforePlayingLevelText;
  ObjectRef<Text> BeforePlayingStageText;
  ObjectRef<GameObject> NextLevelBtn;
  RoutineHandle ShootRoutine;
  float PopSoundTick = 0;
  // Shown when the H key erases the store, so an accidental press is seen before the game
  // is closed and the progress lost.
  ObjectRef<Notice> StoreErasedNotice;
  // The notice's Undo: writes back every key the H key erased, as it was, and takes the
  // notice down. Does nothing once the notice is gone.
  void UndoStoreErase();

  // The controller of a scene: the one on the main camera's object, else any.
  static GameController* Find(Scene& scene);

  // Level controller.
  void Start() override;
  void Update() override;
  void Restart();
  void Restart(bool RemoveBricks);
  void ResetSettings();
  void ResetSettings(bool ClearRemainingBricks);
  void PlayLevel(int StageIdx, int LevelIdx, bool RemoveBricks);
  void NextLevel();
  void Pause() { SetPaused(true); }
  void Resume() { SetPaused(false); }
  void EndAnim() { PlayerCanClick = true; }
  void SetCameraReady() { CameraReady = true; }
  void SetCameraNotReady() { CameraReady = false; }

  // Aiming and shooting.
  void Control();
  bool isPointerOverUI() const;
  Routine ShootBalls();
  void TakeAllBalls();
  void ChangeBallSize(float Size);

  // Turn resolution and level outcome.
  void SomeBallArrived(bool MoveBrickDown);
  // Every remaining brick's step towards the end line, at the end line's own z unless told
  // another (a check of the bricks' paths that must not end the level).
  void StepBricksDown();
  void StepBricksDown(float endLineZ);
  void GameClear();
  void GameOver();

  // Brick destruction feedback.
  void SpawnBrickDestroyFX(Brick* b);
  Routine DestroyBricks(VersionedList<ObjectRef<Brick>>& bricks, VersionedList<ObjectRef<Brick>>& specialBricks);
  void PlayPopSound();

  bool CallMethod(std::string_view method) override;

 private:
  Ball* MakeBall();
  void SetPaused(bool paused);
  // What the level hears from the builder, its bricks and its balls, bound as each is made.
  void ListenToSpawner(BricksSpawner& spawner);
  void ListenToBrick(Brick& brick);
  void ListenToBall(Ball& ball);
  void BurstAt(Brick& b);
  void DestroyAllOfType(bool bricks);
  // What every level end does after its own part: the rules' end (told to the presenter),
  // the end panel's records, the save and the advert cycle's count.
  void EndLevel(const LevelEnd& end);
  class Game_Manager* Manager() const;

  // What the H key erased, kept while its notice offers the Undo.
  std::shared_ptr<struct ErasedStore> erased_;
  // Handed down to every ball and to the builder: the pause as it changes; the speed factor,
  // the launcher and the walls, which are settings, as each ball is made.
  std::shared_ptr<PlayConditions> conditions_ = std::make_shared<PlayConditions>();
};

}  // namespace bv
