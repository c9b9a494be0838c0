#pragma once
// The one controller of level play: the stage catalogue and the level being played, its
// state flags and panels, the input step, aiming and the volley, the end of each turn,
// clear and loss, and the bursts of destroyed bricks.
//
// A level runs through: prepared (Restart) -> building (first tap) -> ready to aim ->
// volley (WaitForBalls) -> back to ready ... -> ended (clear or loss) -> prepared again.
// Paused is orthogonal: it holds aiming, the volley and the balls in flight.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/versioned_list.h"
#include "engine/scene/behaviour.h"
#include "game/brick/play_conditions.h"
#include "game/progress/game_stage.h"

namespace bv {

class AudioClip;
class AudioSource;
class Ball;
class Brick;
class BricksSpawner;
class LineRenderer;
class Notice;
class Text;

class GameController : public Cloneable<GameController, Behaviour> {
 public:
  std::vector<GameStage> Stages;
  int32_t CurrentStage = 0;
  int32_t CurrentLevel = 0;
  bool CameraReady = false;
  std::shared_ptr<AudioClip> GameWinSound;
  std::shared_ptr<AudioClip> GameOverSound;
  ObjectRef<AudioSource> GameEndSource;
  // Set and cleared through Pause and Resume, which hand it down to the balls and the builder.
  bool Paused = false;
  bool WaitForBalls = false;
  bool WaitForBricks = false;
  bool isControlling = false;
  bool CanShootBalls = false;
  bool isPlayerReady = false;
  bool PlayerCanClick = false;
  bool TakeAllBallClicked = false;
  // From a level's end (clear or loss) until the next attempt is prepared: the end panel is
  // what a closed browser goes back to.
  bool LevelEnded = false;
  int64_t BrickDestroyVibrateDuration = 30;
  int64_t GameOverVibrateDuration = 80;
  ObjectRef<LineRenderer> ShootLineRenderer;
  float ShootLineDistance = 20;
  Vector3 ShootTarget;
  ObjectRef<GameObject> BallPrefabs;
  ObjectRef<GameObject> BallSpawner;
  int32_t BallStartCount = 0;
  int32_t ArrivedBallCount = 0;
  float SpeedUpBallDuration = 0;  // inert setting
  float BallMasterSpeed = 1;
  float ShootDelayPerBall = 0.1f;
  float BallSize = 1;
  bool isBallHitSomeBricks = false;
  VersionedList<ObjectRef<Ball>> RemainingBalls;
  ObjectRef<GameObject> BottomBorder, TopBorder, LeftBorder, RightBorder;
  VersionedList<ObjectRef<Brick>> RemainingBricks;
  VersionedList<ObjectRef<Brick>> RemainingSpecialBricks;
  ObjectRef<GameObject> BrickDestroyFX;
  ObjectRef<GameObject> CubeEndLine;
  ObjectRef<BricksSpawner> _BrickSpawner;
  float PopSoundMinDelay = 0.05f;
  bool brickDestroyed = false;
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
  void CheckAdsUnlockedLevels(int StageId, int LevelId);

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
  void ShowPanels(const std::vector<ObjectRef<GameObject>>& panels, bool show);
  void SetText(const ObjectRef<Text>& text, const std::string& value);
  void BurstAt(Brick& b);
  void DestroyAllOfType(bool bricks);
  // Points 1 and 2 of the guide line onto its origin: nothing is drawn.
  void FoldShootLine();
  // Whether the end panel offers the next level (the clear adds the stage it unlocked).
  bool IsNextLevelOpen() const;
  // What every level end does after its own part: panels, the "End" camera, the save and
  // the advert cycle's count.
  void EndLevel();
  class Game_Manager* Manager() const;

  // What the H key erased, kept while its notice offers the Undo.
  std::shared_ptr<struct ErasedStore> erased_;
  // Handed down to every ball and to the builder; kept current here.
  std::shared_ptr<PlayConditions> conditions_ = std::make_shared<PlayConditions>();
};

}  // namespace bv
