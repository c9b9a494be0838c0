#pragma once
// The progress manager: loads and saves the progress record, restores the stored settings,
// vibrates and shakes the camera, schedules the between-level adverts, and (later) owns the
// stage browser and the advert unlock flows.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/behaviour.h"

namespace bv {

class AudioSource;
class GameController;
class Toggle;

class Game_Manager : public Cloneable<Game_Manager, Behaviour> {
 public:
  ObjectRef<GameController> Controller;
  int32_t FinishedLevelCount = 0;
  int32_t CurrentShowedStageId = 0;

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

  // Between-level adverts.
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
  Routine DoCameraShake();
  GameController* GetController() const;
  uint32_t shakeSeed_ = 12345;
};

}  // namespace bv
