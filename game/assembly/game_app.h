#pragma once
// The engine with every system and service the game needs, and the game's scene list: what
// the executable runs, and what end-to-end tests drive.
#include <memory>

#include "engine/app/engine.h"
#include "engine/platform/local_ads_service.h"
#include "game/assembly/main_scene.h"

namespace bv {

class AudioDevice;
class Device;
class PreferenceStore;

struct Desktop;

struct GameAppOptions {
  // For a windowed run: the real audio and device come from here. Null (headless): silent
  // audio and a recording device.
  const Desktop* desktop = nullptr;
  GameContent content;
  std::unique_ptr<PreferenceStore> prefs;  // required
  LocalAdsSettings ads;                    // fill rate, load delay, forced outcome
  std::unique_ptr<AdsService> adsService;  // instead of the local one (tests script it)
};

class GameApp {
 public:
  explicit GameApp(GameAppOptions options);
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  Engine& GetEngine() { return engine_; }
  Scene& GetScene() { return engine_.GetScene(); }
  PreferenceStore& Prefs() { return *prefs_; }
  AudioDevice& Audio() { return *audio_; }
  Device& GetDevice() { return *device_; }
  AdsService& Ads() { return *ads_; }

  // Loads the main scene; false (with a log line) if it could not be loaded.
  bool Start();

  // For a process that ends right after, with no window: the store closes as it would (its
  // writes still put off get their last try, its journal is folded back), and the scene and
  // the engine are left to the system, which takes the whole heap back at once. Freeing the
  // scene object by object was the biggest part of a headless exit.
  static void LeaveAtExit(std::unique_ptr<GameApp> game);

 private:
  std::unique_ptr<PreferenceStore> prefs_;  // outlives the engine
  Engine engine_;
  std::unique_ptr<AudioDevice> audio_;  // goes before the engine's scene
  std::unique_ptr<Device> device_;
  std::unique_ptr<AdsService> ads_;
  GameContent content_;
};

}  // namespace bv
