#pragma once
// The progress manager: loads and saves the progress record, restores the stored settings,
// vibrates and shakes the camera, schedules the between-level adverts, and (later) owns the
// stage browser and the advert unlock flows.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "engine/scene/behaviour.h"
#include "game/content/game_stage.h"

namespace bv {

class Advertisment;
class AudioSource;
class Button;
class GameController;
class Text;
class Toggle;

class PreferenceStore;

// The volume every source plays at: the stored one, full before the first run has stored any.
float StoredVolume(const PreferenceStore* prefs);

class Game_Manager final : public Cloneable<Game_Manager, Behaviour> {
 public:
  ObjectRef<GameController> Controller;
  // The catalogue the progress record is loaded into and saved from: the controller's,
  // handed down by whoever builds the scene, so that keeping progress never reaches up into
  // the level. Null while there is no controller.
  std::function<std::vector<GameStage>*()> StagesOf;
  int32_t FinishedLevelCount = 0;
  int32_t CurrentShowedStageId = 0;

  // Stage and level browser.
  std::vector<ObjectRef<GameObject>> AllMenu;
  ObjectRef<GameObject> LevelAndStageMenu;
  ObjectRef<GameObject> InGameMenu;
  ObjectRef<GameObject> StageListContent;
  ObjectRef<GameObject> StageListItem;  // template carrying a GameStageOpen
  ObjectRef<GameObject> LevelListPrevBtn;
  ObjectRef<GameObject> LevelListNextBtn;
  ObjectRef<Text> StageInfoText;
  ObjectRef<Text> StageIndexInfoText;

  // Rewarded-video unlocks.
  ObjectRef<GameObject> StageLockedMenu;
  ObjectRef<GameObject> LevelLockedMenu;
  ObjectRef<Button> WatchAdsToUnlockStageBtn;
  ObjectRef<Button> WatchAdsToUnlockLevelBtn;
  ObjectRef<GameObject> AdsLoadingMenu;
  ObjectRef<GameObject> AdsFailedToLoadMenu;
  ObjectRef<GameObject> AdsClosedMenu;

  // Settings, vibration and camera shake.
  float CameraShakeDuration = 1.0f;
  float CameraShakeRotMagnitude = 10.0f;
  float CameraShakePosMagnitude = 2.0f;
  std::vector<ObjectRef<AudioSource>> HidedSource;
  ObjectRef<Toggle> VibrateToggle;
  ObjectRef<GameObject> PrivacyPolicyMenu;
  bool PrivacyPolicyShown = false;

  void Start() override;

  // Progress record.
  void LoadStageData();
  void SaveStageData();
  // SaveStageData with the records this run earned beside it (a level's new best, its stars),
  // in the same write: the progress and what it earned reach the store together or not at all.
  void SaveStageData(std::span<const PreferenceStore::StringMergeWrite> earned);

  // Stage and level browser.
  void OpenCurrentLevelsMenu();
  void OpenLatestLevelMenu();
  void OpenLevelsMenu(int StageId);
  void MoveStageList(int MoveCount);
  void ExitFromStageMenu();

  // Rewarded-video unlocks and between-level adverts.
  void OpenLockedLevel(int StageId, int LevelId);
  void OpenLockedStageWithAds(int stageId);
  void UnlockSingleLevel(int stageId, int levelId);
  void CancelUnlock();
  void RequestAds();
  void ShowAds(float Delay);

  // Settings services.
  void UpdateAudioSourceVolume();
  void SaveVibrationData(bool isOn);
  void Vibrate(int64_t Milliseconds);
  void ShakeCamera();
  void OpenURL(const std::string& URL);
  void QuitGame();

  bool CallMethod(std::string_view method) override;

 private:
  void ShowInt();
  void ShowVid();
  void RefreshMoveStageBtn();
  Routine CheckActiveStageList();
  Routine DoCameraShake();
  void Save(std::span<const PreferenceStore::StringMergeWrite> earned);
  Advertisment* Adverts() const;
  GameController* GetController() const;
  uint32_t shakeSeed_ = 12345;
};

}  // namespace bv
