#include "game/assembly/main_scene.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/assembly/ads_panels.h"
#include "game/assembly/game_settings.h"
#include "game/assembly/menu_panels.h"
#include "game/assembly/play_interface.h"
#include "game/assembly/playfield.h"
#include "game/content/stage_catalogue.h"
#include "game/level/end_panel.h"
#include "game/level/game_controller.h"
#include "game/level/play_hud.h"
#include "game/level/volley_sounds.h"
#include "game/manager/game_manager.h"
#include "game/ui/interface_script.h"
#include "game/ui/key_buttons.h"
#include "game/ui/menu.h"
#include "game/ui/notice.h"

namespace bv {

namespace {

void LoadCatalogue(GameController& gc, const GameContent& content) {
  StageCatalogue catalogue = LoadStageCatalogue(content.catalogueFile);
  for (const std::string& p : catalogue.problems) LogEngine("content", p);
  gc.Stages = std::move(catalogue.stages);
}

void BuildSounds(Scene& scene, GameObject& cam, GameController& gc, const GameContent& content) {
  // Background music: quiet in itself, so the volume setting, which every source follows,
  // keeps it under the effects.
  GameObject& music = scene.CreateObject("Music");
  AudioSource& tune = music.AddComponent<AudioSource>();
  tune.SetClip(LoadSound(content, "music.wav"));
  tune.loop = true;
  tune.playOnAwake = true;
  // The mixer starts at once, before the settings reach the sources at the first frame:
  // at a stored volume of 0 the tune must not be heard even for that moment.
  tune.SetVolume(StoredVolume(scene.GetService<PreferenceStore>()));
  if (tune.Clip()) tune.Play();

  // The volley's own sounds, one source each, on the camera beside the pop.
  VolleySounds& volley = cam.AddComponent<VolleySounds>();
  volley.Controller = &gc;
  for (auto [name, file, source] : {std::tuple{"LaunchSound", "launch.wav", &volley.LaunchSource},
                                    std::tuple{"HomeSound", "home.wav", &volley.HomeSource}}) {
    AudioSource& s = scene.CreateObject(name, &cam.GetTransform()).AddComponent<AudioSource>();
    s.SetClip(LoadSound(content, file));
    *source = &s;
  }

  gc.GameWinSound = LoadSound(content, "clear.wav");
  gc.GameOverSound = LoadSound(content, "lose.wav");
}

// The click sound and the interface helper live on the camera, as the menus expect.
InterfaceScript& BuildInterfaceScript(Scene& scene, GameObject& cam, const GameContent& content) {
  GameObject& clickObj = scene.CreateObject("ClickSound", &cam.GetTransform());
  AudioSource& click = clickObj.AddComponent<AudioSource>();
  click.SetClip(LoadSound(content, "click.wav"));
  InterfaceScript& iface = cam.AddComponent<InterfaceScript>();
  iface.ClickAudio = &click;
  return iface;
}

// The manager closes every menu at once; the bar's buttons open the browser, and the pause
// opens the options.
void BindBar(const PlayInterface& ui, const MenuPanels& menus, GameController& gc, Game_Manager& manager) {
  manager.InGameMenu = ui.inGame;
  manager.AllMenu = {ObjectRef<GameObject>(ui.inGame), ObjectRef<GameObject>(ui.end), ObjectRef<GameObject>(menus.options),
                     ObjectRef<GameObject>(menus.browser)};
  ui.levels->onClick.Bind(&manager, [](Game_Manager& m) { m.OpenCurrentLevelsMenu(); });
  GameObject* options = menus.options;
  GameObject* inGame = ui.inGame;
  ui.pause->onClick.Bind(&gc, [options = ObjectRef<GameObject>(options), inGame = ObjectRef<GameObject>(inGame)](GameController& c) {
    c.Pause();
    if (options) options->SetActive(true);
    if (inGame) inGame->SetActive(false);
  });
}

PlayHud& BuildPlayHud(GameObject& cam, const PlayInterface& ui, GameController& gc) {
  PlayHud& hud = cam.AddComponent<PlayHud>();
  hud.Controller = &gc;
  hud.StageText = ui.stageText;
  hud.RecallButton = ui.recall;
  hud.FastForwardButton = &ui.fastForward->GetGameObject();
  hud.FastForwardText = ui.fastForwardText;
  hud.FirstHint = ui.hint;
  ui.hint->SetActive(false);
  ui.fastForward->onClick.Bind(&hud, [](PlayHud& h) { h.FastForward(); });
  ui.fastForward->GetGameObject().SetActive(false);
  return hud;
}

void BuildEndPanel(const PlayInterface& ui, GameController& gc, PlayHud& hud, Game_Manager& manager) {
  EndPanel& endPanel = ui.end->AddComponent<EndPanel>();
  endPanel.Controller = &gc;
  endPanel.Hud = &hud;
  endPanel.StatusText = gc.GameEndMenuStatusText;
  endPanel.RecordText = ui.endRecord;
  endPanel.Band = ui.endBand;
  endPanel.NextButton = ui.nextButton;
  endPanel.RetryRect = ui.retry->GetComponent<UiRect>();
  endPanel.LevelsRect = ui.endLevels->GetComponent<UiRect>();
  endPanel.StarsText = ui.endStars;
  endPanel.StarsHintText = ui.endStarsHint;
  // Its browser closes back onto it: the level is over, and the panel is the way on from there.
  ui.endLevels->onClick.Bind(&manager, [](Game_Manager& m) { m.OpenCurrentLevelsMenu(); });
  endPanel.InfoText = gc.GameEndMenuInfoText;
  endPanel.RecordRow = ui.endRecordRow;
  endPanel.Card = ui.endCard;
}

// The controller's panels, which it shows and hides as a level goes; all but the bar start
// hidden.
void GivePanelsToController(const PlayInterface& ui, const MenuPanels& menus, GameController& gc) {
  gc.GameEndMenu = ui.end;
  gc.OptionsMenu = menus.options;
  gc.OnPlayingMenu = {ObjectRef<GameObject>(ui.onPlaying)};
  gc.BeforePlayingMenu = {ObjectRef<GameObject>(ui.before)};
  gc.NextLevelBtn = ui.nextButton;
  ui.end->SetActive(false);
  ui.onPlaying->SetActive(false);
}

// Every button of the scene clicks once per press, the ones built hidden too. The watch
// buttons play the click from the handler the manager gives them at each attempt, and the
// level buttons carry theirs in their template.
void BindClickSounds(Scene& scene, InterfaceScript& iface, const Game_Manager& manager) {
  const Button* ownClick[] = {manager.WatchAdsToUnlockStageBtn.Get(), manager.WatchAdsToUnlockLevelBtn.Get()};
  for (GameObject* g : scene.Objects())
    for (Button* b : g->GetComponents<Button>())
      if (std::find(std::begin(ownClick), std::end(ownClick), b) == std::end(ownClick))
        b->onClick.Bind(&iface, [](InterfaceScript& i) { i.PlayClickSound(); });
}

// The volume reaches sources on hidden panels (the end panel's clear and loss sounds) only
// through this list: the search of the scene finds active objects alone.
void CollectHiddenSources(Transform& canvas, Game_Manager& manager) {
  for (AudioSource* s : canvas.GetGameObject().GetComponentsInChildren<AudioSource>(true))
    manager.HidedSource.emplace_back(s);
}

// Space or Enter takes the way on (Next, else Retry; OK on the privacy notice); R and F are
// the buttons of a volley.
void BindKeys(GameObject& cam, const PlayInterface& ui, const MenuPanels& menus) {
  KeyButtons& keys = cam.AddComponent<KeyButtons>();
  const Menu* privacy = menus.privacy ? menus.privacy->GetComponent<Menu>() : nullptr;
  keys.Bindings.push_back({{Key::Space, Key::Return},
                           {ui.nextButton->GetComponent<Button>(), ui.retry, privacy ? privacy->CloseButton.Get() : nullptr}});
  keys.Bindings.push_back({{Key::R}, {ui.recall}});
  keys.Bindings.push_back({{Key::F}, {ui.fastForward}});
}

}  // namespace

std::shared_ptr<AudioClip> LoadSound(const GameContent& content, const char* file) {
  return AudioClip::LoadWav((content.soundsDir / file).string());
}

std::filesystem::path DefaultAssetsDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "brickvolley" / "assets";
    if (std::filesystem::exists(installed / "stages.json")) return installed;
  }
  return std::filesystem::path(BV_SOURCE_DIR) / "assets";
}

void BuildMainScene(Scene& scene, const GameContent& content) {
  SetUpFieldPhysics(scene);
  GameObject& cam = BuildCamera(scene, content);
  GameController& gc = *cam.GetComponent<GameController>();
  LoadCatalogue(gc, content);
  BuildField(scene, gc);
  BuildLauncher(scene, gc);
  GameObject& endLine = BuildEndLine(scene, gc);
  BuildGridBuilder(scene, gc, endLine, content);
  BuildGuideLine(scene, gc);
  BuildSounds(scene, cam, gc, content);

  // The progress manager.
  Game_Manager& manager = scene.CreateObject("Game_Manager").AddComponent<Game_Manager>();
  manager.Controller = &gc;
  manager.StagesOf = [controller = ObjectRef<GameController>(&gc)]() -> std::vector<GameStage>* {
    GameController* c = controller.Get();
    return c ? &c->Stages : nullptr;
  };

  PlayInterface ui = BuildInterface(scene, gc, content);
  gc.InGameMenu = ui.inGame;
  InterfaceScript& iface = BuildInterfaceScript(scene, cam, content);
  // Read once: the menus take the privacy page's address, the advert panels the units.
  const GameSettings settings = LoadGameSettings(content.settingsFile);
  MenuPanels menus = BuildMenuPanels(scene, *ui.canvas, gc, manager, iface, settings, content.mouseAndKeyboard);
  BindBar(ui, menus, gc, manager);
  PlayHud& hud = BuildPlayHud(cam, ui, gc);
  BuildEndPanel(ui, gc, hud, manager);
  GivePanelsToController(ui, menus, gc);
  BuildAdvertPanels(scene, *ui.canvas, manager, gc, settings);
  gc.StoreErasedNotice = &BuildErasedNotice(scene, *ui.canvas, gc);
  BindKeys(cam, ui, menus);
  BuildStoreWarnings(scene, *ui.canvas);
  BindClickSounds(scene, iface, manager);
  CollectHiddenSources(*ui.canvas, manager);
}

}  // namespace bv
