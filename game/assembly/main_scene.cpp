#include "game/assembly/main_scene.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_label.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "game/assembly/ads_panels.h"
#include "game/assembly/game_settings.h"
#include "game/assembly/menu_panels.h"
#include "game/assembly/ui_kit.h"
#include "game/ball/ball.h"
#include "game/brick/brick.h"
#include "game/brick/hit_pulse.h"
#include "game/content/stage_catalogue.h"
#include "game/generation/bricks_spawner.h"
#include "game/level/end_panel.h"
#include "game/level/game_controller.h"
#include "game/level/launcher_counter.h"
#include "game/level/play_hud.h"
#include "game/level/volley_sounds.h"
#include "game/manager/game_manager.h"
#include "game/ui/audio_player.h"
#include "game/ui/interface_script.h"
#include "game/ui/key_buttons.h"
#include "game/ui/menu.h"
#include "game/ui/notice.h"
#include "game/ui/store_warnings.h"

namespace bv {

namespace {

// The field: x from -4.5 to 4.5, z from -8.5 (launcher side) to 8.5, play height 0.5.
constexpr float kHalfWidth = 4.5f;
constexpr float kHalfLength = 8.5f;
constexpr float kPlayY = 0.5f;
constexpr float kLauncherZ = -7.6f;
constexpr float kEndLineZ = -6.4f;
constexpr int kBallLayer = 8;

GameObject& Box(Scene& scene, const std::string& name, Vector3 pos, Vector3 scale, Color color, Transform* parent = nullptr) {
  GameObject& g = scene.CreateObject(name, parent);
  g.GetTransform().SetPosition(pos);
  g.GetTransform().SetLocalScale(scale);
  g.AddComponent<BoxCollider>();
  if (color.a > 0) g.AddComponent<MeshRenderer>(MeshKind::Cube, color);
  return g;
}

std::shared_ptr<AudioClip> Sound(const GameContent& c, const char* file) {
  return AudioClip::LoadWav((c.soundsDir / file).string());
}

GameObject& BuildBallTemplate(Scene& scene) {
  GameObject& ball = scene.CreateTemplate("Ball");
  ball.AddComponent<Rigidbody>();
  SphereCollider& col = ball.AddComponent<SphereCollider>();
  col.SetLayer(kBallLayer);
  ball.AddComponent<MeshRenderer>(MeshKind::Sphere, Color(0.97f, 0.97f, 1.0f, 1));
  TrailRenderer& trail = ball.AddComponent<TrailRenderer>();
  trail.time = 0.12f;
  trail.startWidth = 0.22f;
  trail.startColor = {0.75f, 0.85f, 1.0f, 0.6f};
  trail.endColor = {0.75f, 0.85f, 1.0f, 0.0f};
  Ball& b = ball.AddComponent<Ball>();
  b.Speed = 15.0f;  // about a second to cross the field
  b.ArrivalSpeed = 0.3f;
  return ball;
}

GameObject& BuildBrickTemplate(Scene& scene, const char* name, Color body, bool label) {
  GameObject& brick = scene.CreateTemplate(name);
  brick.SetTag("Bricks");
  brick.AddComponent<BoxCollider>();
  brick.AddComponent<Brick>();
  GameObject& mesh = scene.CreateTemplateChild(brick, "Body");
  mesh.GetTransform().SetLocalScale({0.9f, 0.7f, 0.9f});
  mesh.AddComponent<MeshRenderer>(MeshKind::Cube, body);
  if (label) {
    GameObject& text = scene.CreateTemplateChild(brick, "Counter");
    text.GetTransform().SetLocalPosition({0, 0.4f, 0});
    TextLabel& t = text.AddComponent<TextLabel>();
    t.size = 0.62f;  // of a cell: the label shrinks with the grid
    t.color = {1, 1, 1, 0.95f};
    t.shadowColor = {0, 0, 0, 0.55f};
    brick.AddComponent<HitPulse>().SetEnabled(false);
  }
  return brick;
}

GameObject& BuildBurstTemplate(Scene& scene) {
  GameObject& fx = scene.CreateTemplate("BrickBurst");
  ParticleSystem& ps = fx.AddComponent<ParticleSystem>();
  ps.burstCount = 18;
  ps.startLifetime = 0.6f;
  ps.startSpeed = 4.0f;
  ps.startSize = 0.28f;
  return fx;
}

struct Interface {
  GameObject* inGame = nullptr;
  GameObject* end = nullptr;
  GameObject* options = nullptr;
  GameObject* before = nullptr;
  GameObject* onPlaying = nullptr;
  GameObject* nextButton = nullptr;
  Button* pause = nullptr;
  Button* levels = nullptr;
  Button* recall = nullptr;
  Button* fastForward = nullptr;
  Text* fastForwardText = nullptr;
  Text* stageText = nullptr;
  UiImage* endBand = nullptr;
  GameObject* hint = nullptr;
  Text* endRecord = nullptr;
  UiRect* endRecordRow = nullptr;
  UiRect* endCard = nullptr;
  Button* retry = nullptr;
  Button* endLevels = nullptr;
  Text* endStars = nullptr;
  Text* endStarsHint = nullptr;
  Transform* canvas = nullptr;
};

Interface BuildInterface(Scene& scene, GameController& gc, const GameContent& content) {
  Interface ui;
  Transform& canvas = ui::Canvas(scene, "Canvas").GetTransform();
  ui.canvas = &canvas;

  // In-game bar: level number and the pause button. On a phone held upright it spans the
  // screen's top edge; a wide screen has room beside the field, where a card of it stands
  // clear of the bricks.
  GameObject& inGame = scene.CreateObject(names::kInGameMenu, &canvas);
  ui::SafeArea(inGame);
  GameObject& bar = ui::Panel(scene, inGame.GetTransform(), "TopBar", {0.08f, 0.09f, 0.13f, 0.85f});
  UiRect& barRect = *bar.GetComponent<UiRect>();
  barRect.anchorMin = {0, 0};
  barRect.anchorMax = {1, 0};
  barRect.pivot = {0.5f, 0};
  barRect.sizeDelta = {0, 96};
  ui::PinnedWhenWide(bar, {0, 0}, {250, 200}, {14, 14});
  // Where you are: the stage's name over the level's number.
  GameObject& barStage = scene.CreateObject("TopBarStageRow", &bar.GetTransform());
  ui::Pinned(barStage, {0.5f, 0}, {420, 36}, {0, 8});
  ui::PinnedWhenWide(barStage, {0.5f, 0}, {230, 36}, {0, 16});
  ui.stageText = &ui::Label(scene, barStage.GetTransform(), "InGameStageText", "", 26, ui::kAccent);
  GameObject& barLevel = scene.CreateObject("TopBarLevelRow", &bar.GetTransform());
  ui::Pinned(barLevel, {0.5f, 0}, {420, 48}, {0, 42});
  ui::PinnedWhenWide(barLevel, {0.5f, 0}, {230, 48}, {0, 54});
  gc.InGameMenuLevelText = &ui::Label(scene, barLevel.GetTransform(), "InGameLevelText", "Level 1", 36);
  Button& pause = ui::MakeButton(scene, bar.GetTransform(), "PauseButton", "II", ui::kButton, 34);
  ui::Pinned(pause.GetGameObject(), {1, 0.5f}, {88, 88}, {-10, 0});
  ui::PinnedWhenWide(pause.GetGameObject(), {1, 1}, {88, 88}, {-12, -12});
  Button& levels = ui::MakeButton(scene, bar.GetTransform(), "LevelsButton", "Levels", ui::kButton, 30);
  ui::Pinned(levels.GetGameObject(), {0, 0.5f}, {140, 88}, {10, 0});
  ui::PinnedWhenWide(levels.GetGameObject(), {0, 1}, {130, 88}, {12, -12});
  ui.levels = &levels;
  ui.inGame = &inGame;

  // During play: recall the volley, from the screen's bottom corners.
  GameObject& onPlaying = scene.CreateObject(names::kOnPlaying, &canvas);
  ui::SafeArea(onPlaying);
  Button& takeAll = ui::MakeButton(scene, onPlaying.GetTransform(), "TakeAllBallsButton", "Recall", {0.35f, 0.38f, 0.48f, 1}, 30);
  ui::Pinned(takeAll.GetGameObject(), {1, 1}, {150, 88}, {-16, -16});
  takeAll.onClick.Bind(&gc, [](GameController& c) { c.TakeAllBalls(); });
  ui.recall = &takeAll;
  // A long volley may be watched faster; the button shows once it has flown a while.
  Button& fast = ui::MakeButton(scene, onPlaying.GetTransform(), "FastForwardButton", "", {0.35f, 0.38f, 0.48f, 1});
  ui::Pinned(fast.GetGameObject(), {0, 1}, {150, 88}, {16, -16});
  ui.fastForwardText = &ui::Label(scene, fast.GetGameObject().GetTransform(), "FastForwardText", ">>", 32);
  ui.fastForward = &fast;
  // The very first level teaches the one gesture of the game.
  GameObject& hintColumn = scene.CreateObject("FirstLevelHintColumn", &onPlaying.GetTransform());
  ui::Column(hintColumn);
  GameObject& hint = ui::Panel(scene, hintColumn.GetTransform(), "FirstLevelHint", {0.08f, 0.09f, 0.13f, 0.8f}, false, 24);
  ui::At(hint, {0.5f, 792.0f / 1280.0f}, {520, 64});  // over the field, above the end line
  ui::Label(scene, hint.GetTransform(), "FirstLevelHintText", "Hold to aim, release to fire", 30, ui::kTextLight);
  ui.hint = &hint;
  ui.onPlaying = &onPlaying;

  // Before the first tap: the level and stage, and what to do.
  GameObject& before = scene.CreateObject(names::kBeforePlaying, &canvas);
  ui::Column(before);
  GameObject& card = ui::Panel(scene, before.GetTransform(), "StartCard", {0.08f, 0.09f, 0.13f, 0.75f}, false, 28);
  ui::At(card, {0.5f, 800.0f / 1280.0f}, {560, 220});  // between the grid and the launcher
  GameObject& stageRow = scene.CreateObject("StageRow", &card.GetTransform());
  ui::Pinned(stageRow, {0.5f, 0}, {540, 70}, {0, 18});
  gc.BeforePlayingStageText = &ui::Label(scene, stageRow.GetTransform(), "BeforePlayingStageText", "", 34, ui::kAccent);
  GameObject& levelRow = scene.CreateObject("LevelRow", &card.GetTransform());
  ui::Pinned(levelRow, {0.5f, 0}, {540, 70}, {0, 80});
  gc.BeforePlayingLevelText = &ui::Label(scene, levelRow.GetTransform(), "BeforePlayingLevelText", "", 48);
  GameObject& hintRow = scene.CreateObject("HintRow", &card.GetTransform());
  ui::Pinned(hintRow, {0.5f, 0}, {540, 50}, {0, 150});
  ui::Label(scene, hintRow.GetTransform(), "TapToStart",
            content.mouseAndKeyboard ? "Click the field to start" : "Tap the field to start", 28, {0.8f, 0.84f, 0.95f, 1});
  ui.before = &before;

  // End of level: status, texts and the two ways on.
  GameObject& end = ui::Panel(scene, canvas, names::kGameEndMenu, {0, 0, 0, 0.45f});
  GameObject& endCard = ui::Panel(scene, end.GetTransform(), "EndCard", ui::kPanel, true, 32);
  ui::CentredPanel(endCard, {580, 560});
  // The band across the card's top takes the outcome's colour.
  GameObject& band = ui::Panel(scene, endCard.GetTransform(), "EndBand", ui::kAccent, false, 4);
  ui::Pinned(band, {0.5f, 0}, {180, 8}, {0, 14});
  ui.endBand = band.GetComponent<UiImage>();
  auto row = [&](const char* name, float y, float h) -> Transform& {
    GameObject& r = scene.CreateObject(name, &endCard.GetTransform());
    ui::Pinned(r, {0.5f, 0}, {540, h}, {0, y});
    return r.GetTransform();
  };
  gc.GameEndMenuStageText = &ui::Label(scene, row("EndStageRow", 30, 50), "GameEndMenuStageText", "", 30, ui::kAccent);
  gc.GameEndMenuLevelText = &ui::Label(scene, row("EndLevelRow", 80, 60), "GameEndMenuLevelText", "", 40);
  gc.GameEndMenuStatusText = &ui::Label(scene, row("EndStatusRow", 150, 110), "GameEndMenuStatusText", "", 84, ui::kAccent);
  ui.endStars = &ui::Label(scene, row("EndStarsRow", 256, 56), "EndStarsText", "", 50, ui::kAccent);
  ui.endStarsHint = &ui::Label(scene, row("EndStarsHintRow", 316, 50), "EndStarsHintText", "", 24, {0.8f, 0.84f, 0.95f, 1});
  gc.GameEndMenuInfoText = &ui::Label(scene, row("EndInfoRow", 316, 50), "GameEndMenuInfoText", "", 30);
  Transform& recordRow = row("EndRecordRow", 316, 50);
  ui.endRecord = &ui::Label(scene, recordRow, "EndRecordText", "", 30, {0.8f, 0.84f, 0.95f, 1});
  ui.endRecordRow = recordRow.GetGameObject().GetComponent<UiRect>();
  ui.endCard = endCard.GetComponent<UiRect>();
  Button& next = ui::MakeButton(scene, endCard.GetTransform(), "NextLevelButton", "Next", {0.25f, 0.72f, 0.45f, 1});
  ui::Pinned(next.GetGameObject(), {0.5f, 1}, {170, 90}, {190, -40});
  next.onClick.Bind(&gc, [](GameController& c) { c.NextLevel(); });
  Button& restart = ui::MakeButton(scene, endCard.GetTransform(), "RestartButton", "Retry");
  ui::Pinned(restart.GetGameObject(), {0.5f, 1}, {170, 90}, {0, -40});
  restart.onClick.Bind(&gc, [](GameController& c) { c.Restart(true); });
  ui.retry = &restart;
  Button& endLevels = ui::MakeButton(scene, endCard.GetTransform(), "EndLevelsButton", "Levels", {0.35f, 0.38f, 0.48f, 1});
  ui::Pinned(endLevels.GetGameObject(), {0.5f, 1}, {170, 90}, {-190, -40});
  ui.endLevels = &endLevels;
  // The controller only puts the clear or loss clip on this source; the panel's appear
  // animation plays it a moment after the panel opens, once the clip is in place.
  gc.GameEndSource = &end.AddComponent<AudioSource>();
  end.AddComponent<AudioPlayer>();
  Animator& appear = end.AddComponent<Animator>();
  AnimationClip pop("Appear", 0.25f);
  pop.events = {{0.05f, "Play"}};
  appear.AddState(std::move(pop));
  appear.SetDefaultState("Appear");
  ui.end = &end;
  ui.nextButton = &next.GetGameObject();

  // The options panel is built with the other menu panels; the pause button opens it.
  ui.pause = &pause;
  return ui;
}

void BuildCameraAnimation(GameObject& camera, Vector3 playPos, Quaternion playRot) {
  Animator& animator = camera.AddComponent<Animator>();
  // Intro: from further back and lower into the play pose, then let the first tap in.
  AnimationClip intro("Intro", 0.9f);
  intro.localPosition = {{{0, playPos + Vector3(0, -6, -9)}, {0.9f, playPos}}, Interpolation::Smooth};
  intro.localRotation = {{{0, Quaternion::Euler(40, 0, 0)}, {0.9f, playRot}}, Interpolation::Smooth};
  intro.events = {{0.9f, "SetCameraReady"}, {0.9f, "EndAnim"}};
  // Level over: the camera stays put, so a loss's shake shows, and the next level plays the
  // intro again.
  AnimationClip outro("Outro", 0.1f);
  outro.events = {{0, "SetCameraNotReady"}};
  animator.AddState(std::move(intro));
  animator.AddState(std::move(outro));
  animator.BindTrigger("Start", "Intro");
  animator.BindTrigger("End", "Outro");
}

// What the H key erased, over everything else of the interface; presses go through it.
// Its Undo takes presses; the rest of the card lets them through.
Notice& BuildErasedNotice(Scene& scene, Transform& canvas, GameController& gc) {
  GameObject& card = ui::Panel(scene, canvas, "StoreErasedNotice", {0.55f, 0.16f, 0.16f, 0.94f}, false, 24);
  ui::Pinned(card, {0.5f, 0}, {640, 196}, {0, 112});
  GameObject& title = scene.CreateObject("StoreErasedTitleRow", &card.GetTransform());
  ui::Pinned(title, {0.5f, 0}, {600, 56}, {0, 12});
  ui::Label(scene, title.GetTransform(), "StoreErasedTitle", "Saved progress erased", 36);
  GameObject& line = scene.CreateObject("StoreErasedLineRow", &card.GetTransform());
  ui::Pinned(line, {0.5f, 0}, {600, 44}, {0, 68});
  ui::Label(scene, line.GetTransform(), "StoreErasedText", "It is saved again when the next level starts", 26,
            {1, 0.88f, 0.85f, 1});
  Button& undo = ui::MakeButton(scene, card.GetTransform(), "StoreErasedUndoButton", "Undo", ui::kButton, 30);
  ui::Pinned(undo.GetGameObject(), {0.5f, 0}, {200, 60}, {0, 122});
  undo.onClick.Bind(&gc, [](GameController& g) { g.UndoStoreErase(); });
  Notice& notice = card.AddComponent<Notice>();
  notice.Seconds = 4;
  card.SetActive(false);
  return notice;
}

// What the store says about itself (progress not being kept, a file set aside), over the
// field but under the erase notice's place; presses go through it. The listener sits on the
// canvas, which stays active while the card is down.
void BuildStoreWarnings(Scene& scene, Transform& canvas) {
  constexpr int kLines = 9;
  GameObject& card = ui::Panel(scene, canvas, "StoreWarningNotice", {0.45f, 0.30f, 0.08f, 0.95f}, false, 24);
  ui::Pinned(card, {0.5f, 0}, {660, 76.0f + 34 * kLines}, {0, 260});
  GameObject& title = scene.CreateObject("StoreWarningTitleRow", &card.GetTransform());
  ui::Pinned(title, {0.5f, 0}, {620, 48}, {0, 12});
  ui::Label(scene, title.GetTransform(), "StoreWarningTitle", "About your saved progress", 32);
  StoreWarnings& feed = canvas.GetGameObject().AddComponent<StoreWarnings>();
  for (int i = 0; i < kLines; ++i) {
    GameObject& row = scene.CreateObject("StoreWarningLineRow" + std::to_string(i + 1), &card.GetTransform());
    ui::Pinned(row, {0.5f, 0}, {620, 32}, {0, 64.0f + 34 * i});
    feed.Lines.emplace_back(&ui::Label(scene, row.GetTransform(), "StoreWarningText" + std::to_string(i + 1), "", 22,
                                       {1, 0.93f, 0.82f, 1}));
  }
  Notice& notice = card.AddComponent<Notice>();
  notice.Seconds = 8;
  feed.Card = &notice;
  card.SetActive(false);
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
void BindKeys(GameObject& cam, const Interface& ui, const MenuPanels& menus) {
  KeyButtons& keys = cam.AddComponent<KeyButtons>();
  const Menu* privacy = menus.privacy ? menus.privacy->GetComponent<Menu>() : nullptr;
  keys.Bindings.push_back({{Key::Space, Key::Return},
                           {ui.nextButton->GetComponent<Button>(), ui.retry, privacy ? privacy->CloseButton.Get() : nullptr}});
  keys.Bindings.push_back({{Key::R}, {ui.recall}});
  keys.Bindings.push_back({{Key::F}, {ui.fastForward}});
}

}  // namespace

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
  if (auto* physics = scene.GetService<PhysicsWorld>()) {
    physics->SetLayerCollision(kBallLayer, kBallLayer, false);
    // The floor's top is the aim plane, so the pointer's ray meets it at the balls' height;
    // it lies at the play plane and so takes ray casts only.
    physics->SetPlayPlaneY(kPlayY);
  }
  // Camera, controller, pop sound and the camera's animations.
  GameObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  const Vector3 camPos{0, 21.5f, -9.5f};
  const Quaternion camRot = Quaternion::LookRotation(Vector3(0, 0, 0.6f) - camPos);
  cam.GetTransform().SetPosition(camPos);
  cam.GetTransform().SetRotation(camRot);
  Camera& camera = cam.AddComponent<Camera>();
  camera.fieldOfView = 50;
  camera.minAspect = 720.0f / 1280.0f;  // the field keeps its width on taller phones
  GameController& gc = cam.AddComponent<GameController>();
  AudioSource& pop = cam.AddComponent<AudioSource>();
  pop.SetClip(Sound(content, "pop.wav"));
  BuildCameraAnimation(cam, camPos, camRot);

  StageCatalogue catalogue = LoadStageCatalogue(content.catalogueFile);
  for (const std::string& p : catalogue.problems) LogEngine("content", p);
  gc.Stages = std::move(catalogue.stages);

  // The floor takes the camera's pointer ray at the play height; below it, the visible floor.
  GameObject& floor = scene.CreateObject("Floor");
  floor.GetTransform().SetPosition({0, kPlayY - 0.5f, 0});
  floor.GetTransform().SetLocalScale({60, 1, 60});
  floor.AddComponent<BoxCollider>().SetLayer(kDefaultLayer);
  GameObject& ground = scene.CreateObject("Ground");
  ground.GetTransform().SetPosition({0, -0.05f, 0});
  ground.GetTransform().SetLocalScale({2 * kHalfWidth, 0.1f, 2 * kHalfLength});
  ground.AddComponent<MeshRenderer>(MeshKind::Cube, Color(0.17f, 0.19f, 0.27f, 1));

  // Walls. The ball tests its position against their centres, so the centres sit just
  // outside the field.
  const Color wall{0.36f, 0.40f, 0.55f, 1};
  GameObject& left = Box(scene, "Border Left", {-kHalfWidth - 0.25f, kPlayY, 0}, {0.5f, 1, 2 * kHalfLength + 1}, wall);
  GameObject& right = Box(scene, "Border Right", {kHalfWidth + 0.25f, kPlayY, 0}, {0.5f, 1, 2 * kHalfLength + 1}, wall);
  GameObject& top = Box(scene, "Border Top", {0, kPlayY, kHalfLength + 0.25f}, {2 * kHalfWidth + 1, 1, 0.5f}, wall);
  GameObject& bottom = Box(scene, "Border Bottom", {0, kPlayY, -kHalfLength - 0.25f}, {2 * kHalfWidth + 1, 1, 0.5f}, wall);
  gc.LeftBorder = &left;
  gc.RightBorder = &right;
  gc.TopBorder = &top;
  gc.BottomBorder = &bottom;

  // The launcher: balls are its children, so its scale sets how big a ball looks.
  GameObject& launcher = scene.CreateObject(names::kLauncher);
  launcher.GetTransform().SetPosition({0, kPlayY, kLauncherZ});
  launcher.GetTransform().SetLocalScale({0.36f, 0.36f, 0.36f});
  gc.BallSpawner = &launcher;
  // The volley's ball count, under the launcher on the bottom wall's top: balls come home
  // across the strip between the launcher and the wall, and none ever flies over the wall,
  // so the count stays readable through a whole volley; the guide line never crosses it.
  GameObject& counter = scene.CreateObject("LauncherCounter");
  counter.GetTransform().SetPosition({0, kPlayY + 0.55f, -kHalfLength - 0.25f});
  TextLabel& counterLabel = counter.AddComponent<TextLabel>();
  counterLabel.size = 0.45f;
  counterLabel.color = {0.85f, 0.9f, 1.0f, 0.95f};
  counterLabel.shadowColor = {0, 0, 0, 0.5f};  // light text on the light wall
  counter.AddComponent<LauncherCounter>().Controller = &gc;
  gc.BallPrefabs = &BuildBallTemplate(scene);

  // The end line: a thin strip the bricks must not cross.
  GameObject& endLine = scene.CreateObject(names::kEndLine);
  endLine.GetTransform().SetPosition({0, 0.02f, kEndLineZ});
  endLine.GetTransform().SetLocalScale({2 * kHalfWidth, 0.04f, 0.08f});
  endLine.AddComponent<MeshRenderer>(MeshKind::Cube, Color(0.95f, 0.35f, 0.35f, 1));
  gc.CubeEndLine = &endLine;

  // The grid builder and its borders; it scales itself to fit each level.
  GameObject& spawnerObj = scene.CreateObject("BricksSpawner");
  BricksSpawner& spawner = spawnerObj.AddComponent<BricksSpawner>();
  AudioSource& destroySound = spawnerObj.AddComponent<AudioSource>();
  destroySound.SetClip(Sound(content, "brick_destroyed.wav"));
  GameObject& spawnLeft = scene.CreateObject("SpawnBorder_Left");
  spawnLeft.GetTransform().SetPosition({-kHalfWidth, kPlayY, kHalfLength});
  GameObject& spawnRight = scene.CreateObject("SpawnBorder_Right");
  spawnRight.GetTransform().SetPosition({kHalfWidth, kPlayY, kHalfLength});
  spawner.SpawnBorder_Left = &spawnLeft;
  spawner.SpawnBorder_Right = &spawnRight;
  spawner.CubeEndLine = &endLine;
  spawner.brick = &BuildBrickTemplate(scene, "Brick", Color::White(), true);
  spawner.UnbreakableBrick = &BuildBrickTemplate(scene, "UnbreakableBrick", Color(0.28f, 0.30f, 0.36f, 1), false);
  gc._BrickSpawner = &spawner;
  gc.BrickDestroyFX = &BuildBurstTemplate(scene);

  // The guide line starts at the launcher: its object is the aim origin.
  GameObject& guide = scene.CreateObject("ShootLine");
  guide.GetTransform().SetPosition({0, kPlayY, kLauncherZ});
  LineRenderer& line = guide.AddComponent<LineRenderer>();
  line.SetPositionCount(3);
  line.width = 0.09f;
  line.color = {1, 1, 1, 0.75f};
  gc.ShootLineRenderer = &line;

  // Background music: quiet in itself, so the volume setting, which every source follows,
  // keeps it under the effects.
  GameObject& music = scene.CreateObject("Music");
  AudioSource& tune = music.AddComponent<AudioSource>();
  tune.SetClip(Sound(content, "music.wav"));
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
    s.SetClip(Sound(content, file));
    *source = &s;
  }

  gc.GameWinSound = Sound(content, "clear.wav");
  gc.GameOverSound = Sound(content, "lose.wav");

  // The progress manager.
  GameObject& managerObj = scene.CreateObject("Game_Manager");
  Game_Manager& manager = managerObj.AddComponent<Game_Manager>();
  manager.Controller = &gc;

  Interface ui = BuildInterface(scene, gc, content);
  gc.InGameMenu = ui.inGame;
  // The click sound and the interface helper live on the camera, as the menus expect.
  GameObject& clickObj = scene.CreateObject("ClickSound", &cam.GetTransform());
  AudioSource& click = clickObj.AddComponent<AudioSource>();
  click.SetClip(Sound(content, "click.wav"));
  InterfaceScript& iface = cam.AddComponent<InterfaceScript>();
  iface.ClickAudio = &click;
  MenuPanels menus =
      BuildMenuPanels(scene, *ui.canvas, gc, manager, iface, LoadGameSettings(content.settingsFile), content.mouseAndKeyboard);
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
  gc.GameEndMenu = ui.end;
  gc.OptionsMenu = menus.options;
  gc.OnPlayingMenu = {ObjectRef<GameObject>(ui.onPlaying)};
  gc.BeforePlayingMenu = {ObjectRef<GameObject>(ui.before)};
  gc.NextLevelBtn = ui.nextButton;
  ui.end->SetActive(false);
  ui.onPlaying->SetActive(false);
  BuildAdvertPanels(scene, *ui.canvas, manager, gc, LoadGameSettings(content.settingsFile));
  gc.StoreErasedNotice = &BuildErasedNotice(scene, *ui.canvas, gc);
  BindKeys(cam, ui, menus);
  BuildStoreWarnings(scene, *ui.canvas);
  BindClickSounds(scene, iface, manager);
  CollectHiddenSources(*ui.canvas, manager);
}

}  // namespace bv
