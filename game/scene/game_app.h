#pragma once
// The engine with every system and service the game needs, and the game's scene list: what
// the executable runs, and what end-to-end tests drive.
#include <memory>

#include "engine/app/engine.h"
#include "game/scene/main_scene.h"

namespace bv {

class AudioDevice;
class Device;
class PreferenceStore;

struct GameAppOptions {
  bool windowed = false;  // real audio and device; else silent audio and a recording device
  GameContent content;
  std::unique_ptr<PreferenceStore> prefs;  // required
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

  // Loads the main scene; false (with a log line) if it could not be loaded.
  bool Start();

 private:
  std::unique_ptr<PreferenceStore> prefs_;  // outlives the engine
  Engine engine_;
  std::unique_ptr<AudioDevice> audio_;  // goes before the engine's scene
  std::unique_ptr<Device> device_;
  GameContent content_;
};

}  // namespace bv
