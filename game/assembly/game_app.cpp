#include "game/assembly/game_app.h"

#include "engine/anim/animator_system.h"
#include "engine/app/desktop.h"
#include "engine/audio/audio_device.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/recording_device.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/ui_event_system.h"
#include "game/ads/advert_overlay.h"

namespace bv {

GameApp::GameApp(GameAppOptions options) : prefs_(std::move(options.prefs)), content_(std::move(options.content)) {
  Scene& scene = engine_.GetScene();
  auto physics = std::make_unique<PhysicsWorld>();
  physics->Install(scene);
  engine_.SetPhysics(std::move(physics));
  engine_.SetPointer(std::make_unique<UiEventSystem>(scene));
  engine_.SetAnimation(std::make_unique<AnimatorSystem>());
  audio_ = options.desktop ? options.desktop->openAudioDevice() : CreateSilentAudioDevice();
  audio_->Register(scene);
  if (options.desktop)
    device_ = options.desktop->openDevice(scene);
  else
    device_ = std::make_unique<RecordingDevice>(&scene);
  // The privacy policy is a page beside the settings that name it.
  if (!content_.settingsFile.empty()) device_->SetShippedPagesFolder(content_.settingsFile.parent_path());
  scene.SetService<Device>(device_.get());
  scene.SetService<PreferenceStore>(prefs_.get());
  ads_ = options.adsService ? std::move(options.adsService)
                            : std::make_unique<LocalAdsService>(scene, options.ads, std::make_unique<AdvertOverlays>(scene));
  scene.SetService<AdsService>(ads_.get());
  GameContent content = content_;
  scene.SetSceneList({{"main", [content](Scene& s) { BuildMainScene(s, content); }}});
}

GameApp::~GameApp() {
  // The scene's objects go while the services they use are still here.
  engine_.GetScene().Clear();
}

bool GameApp::Start() { return engine_.GetScene().LoadSceneNow(0); }

namespace {
// What LeaveAtExit left, kept reachable (volatile, so the store is not dropped as never
// read), so that a leak check at exit does not count it as lost.
GameApp* volatile leftAtExit = nullptr;
}  // namespace

void GameApp::LeaveAtExit(std::unique_ptr<GameApp> game) {
  game->engine_.GetScene().SetService<PreferenceStore>(nullptr);
  game->prefs_.reset();
  leftAtExit = game.release();
}

}  // namespace bv
