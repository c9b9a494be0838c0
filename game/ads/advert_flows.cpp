// The progress manager's advert flows: unlocking a stage or a level by a rewarded video,
// and the between-level adverts in their cycle of four finished levels.
#include <cassert>
#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/platform/ads_service.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "game/ads/advertisment.h"
#include "game/level/game_controller.h"
#include "game/manager/game_manager.h"
#include "game/ui/interface_script.h"

namespace bv {

namespace {

// One click on a locked level button. The watch button's handler and the four advert
// listeners of the attempt share it, so it lives as long as one of them is still set.
struct UnlockAttempt {
  int StageId;
  int LevelId;
  bool stage;  // the stage was locked: the video opens the stage, not the level
};

void SetShown(const ObjectRef<GameObject>& panel, bool shown) {
  if (GameObject* g = panel.Get()) g->SetActive(shown);
}

GameStage* StageAt(GameController* controller, int stageId) {
  if (!controller || stageId < 0 || stageId >= static_cast<int>(controller->Stages.size())) return nullptr;
  return &controller->Stages[static_cast<size_t>(stageId)];
}

void PlayClickSound(const Scene& scene) {
  Camera* cam = Camera::Main(scene);
  InterfaceScript* iface = cam ? cam->GetComponent<InterfaceScript>() : nullptr;
  if (AudioSource* click = iface ? iface->ClickAudio.Get() : nullptr) click->Play();
}

// The watch button's click for one attempt: wait for a video, then show it; a reward
// opens what was clicked and shows the browser again.
void WatchToUnlock(Game_Manager& manager, Advertisment* ads, const std::shared_ptr<const UnlockAttempt>& attempt) {
  SetShown(attempt->stage ? manager.StageLockedMenu : manager.LevelLockedMenu, false);
  SetShown(manager.AdsLoadingMenu, true);
  if (!ads) {
    LogEngine("ads", "a locked level was clicked but the scene has no Advertisment; nothing can be unlocked");
  } else {
    ads->RequestRewardBasedVideo();
    // Listeners may outlive this scene (the adapter is kept across loads): they hold
    // handles, and a listener whose manager is gone does nothing.
    ObjectRef<Game_Manager> self(&manager);
    ObjectRef<Advertisment> adsRef(ads);
    // The close listener stays after a cancel or a failed load, until the next close; that
    // close may be of the between-level video, which must open nothing. So the listener
    // answers only a video that this attempt put on screen.
    auto shownByThisAttempt = std::make_shared<bool>(false);
    ads->AdsLoadedEvents.RemoveAllListeners();
    ads->AdsLoadedEvents.AddListener([self, adsRef, shownByThisAttempt] {
      if (Advertisment* a = adsRef.Get()) {
        *shownByThisAttempt = a->rewardBasedVideo && a->rewardBasedVideo->IsLoaded();
        a->ShowRewardedVideoAds();
      }
      if (Game_Manager* m = self.Get()) SetShown(m->AdsLoadingMenu, false);
    });
    ads->AdsFailedToLoadEvents.RemoveAllListeners();
    ads->AdsFailedToLoadEvents.AddListener([self] {
      if (Game_Manager* m = self.Get()) {
        SetShown(m->AdsFailedToLoadMenu, true);
        SetShown(m->AdsLoadingMenu, false);
      }
    });
    ads->AdsClosedEvents.RemoveAllListeners();
    ads->AdsClosedEvents.AddListener([self, shownByThisAttempt] {
      if (!*shownByThisAttempt) return;
      if (Game_Manager* m = self.Get()) {
        SetShown(m->AdsClosedMenu, true);
        SetShown(m->AdsLoadingMenu, false);
      }
    });
    ads->AdsRewardedEvents.RemoveAllListeners();
    ads->AdsRewardedEvents.AddListener([self, attempt] {
      Game_Manager* m = self.Get();
      if (!m) return;
      if (attempt->stage)
        m->OpenLockedStageWithAds(attempt->StageId);
      else
        m->UnlockSingleLevel(attempt->StageId, attempt->LevelId);
      m->OpenLevelsMenu(m->CurrentShowedStageId);
    });
  }
  PlayClickSound(manager.GetScene());
}

}  // namespace

Advertisment* Game_Manager::Adverts() const { return GetScene().FindObjectOfType<Advertisment>(); }

// --- Rewarded-video unlocks ---------------------------------------------------------------

void Game_Manager::OpenLockedLevel(int StageId, int LevelId) {
  GameStage* stage = StageAt(GetController(), StageId);
  assert(stage && "OpenLockedLevel takes a stage of the catalogue; the browser passes its own StageId");
  auto attempt = std::make_shared<const UnlockAttempt>(UnlockAttempt{StageId, LevelId, stage && stage->Locked});
  SetShown(attempt->stage ? StageLockedMenu : LevelLockedMenu, true);
  SetShown(LevelAndStageMenu, false);
  Button* watch = (attempt->stage ? WatchAdsToUnlockStageBtn : WatchAdsToUnlockLevelBtn).Get();
  if (!watch) return;
  // Only the latest attempt may answer the button.
  watch->onClick.RemoveAllListeners();
  watch->onClick.AddListener([self = ObjectRef<Game_Manager>(this), attempt] {
    if (Game_Manager* m = self.Get()) WatchToUnlock(*m, m->Adverts(), attempt);
  });
}

void Game_Manager::OpenLockedStageWithAds(int stageId) {
  LogConsole("Stage " + std::to_string(stageId) + " Unlocked.");
  if (GameStage* s = StageAt(GetController(), stageId)) {
    s->Locked = false;
    s->UnlockedLevels = 1;
  }
  OpenLevelsMenu(stageId);
  CurrentShowedStageId = stageId;
  // A reward the player watched a whole video for is kept at once: waiting for the next
  // level's save would lose it to a game closed from the browser.
  SaveStageData();
}

void Game_Manager::UnlockSingleLevel(int stageId, int levelId) {
  LogConsole("Stage " + std::to_string(stageId + 1) + "Level " + std::to_string(levelId + 1) + " Unlocked.");
  GameController* controller = GetController();
  if (GameStage* s = StageAt(controller, stageId)) s->AdsUnlockedLevels.push_back(levelId);
  OpenLevelsMenu(stageId);
  CurrentShowedStageId = stageId;
  // After the browser was rebuilt: its new buttons read the progress only when they start.
  if (controller) controller->CheckAdsUnlockedLevels(stageId, levelId);
  SaveStageData();  // as for a stage: the reward is kept at once
}

void Game_Manager::CancelUnlock() {
  // The closed listener stays: a video already on its way may still be closed.
  if (Advertisment* ads = Adverts()) {
    ads->AdsFailedToLoadEvents.RemoveAllListeners();
    ads->AdsLoadedEvents.RemoveAllListeners();
    ads->AdsRewardedEvents.RemoveAllListeners();
  }
  OpenLevelsMenu(CurrentShowedStageId);
}

// --- Between-level adverts ----------------------------------------------------------------

void Game_Manager::RequestAds() {
  if (FinishedLevelCount == 3) {
    if (Advertisment* ads = Adverts()) ads->RequestRewardBasedVideo();
    LogConsole("Request Vid");
  } else if (FinishedLevelCount == 1) {
    if (Advertisment* ads = Adverts()) ads->RequestInterstitialAds();
    LogConsole("Request Int");
  }
}

void Game_Manager::ShowAds(float Delay) {
  if (FinishedLevelCount == 2) {
    Invoke("ShowInt", Delay);
  } else if (FinishedLevelCount > 3) {
    Invoke("ShowVid", Delay);
    FinishedLevelCount = 0;
  }
}

void Game_Manager::ShowInt() {
  if (Advertisment* ads = Adverts()) ads->showInterstitialAd();
}

void Game_Manager::ShowVid() {
  if (Advertisment* ads = Adverts()) ads->ShowRewardedVideoAds();
}

}  // namespace bv
