/*
 * Builds the pop-up cards of the main scene as trees of scene objects and wires their buttons to
 * the controller, the manager and the interface script. BuildMenuPanels drives the rest: it makes
 * one backdrop template, hands it to the card builders and returns pointers to the main results.
 * The cards finish their build inactive, so opening them is left to others. Much of the wiring
 * lives in fields of the objects passed in, which is how the manager gets hold of the browser's
 * texts, list and buttons. The controller's stages and in-game menu are read during the build, so
 * they must be set first.
 */
#include "game/assembly/menu_panels.h"

#include <algorithm>

#include "engine/platform/device.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "game/assembly/ui_kit.h"
#include "game/browser/browser_marks.h"
#include "game/browser/game_level_open.h"
#include "game/browser/game_stage_open.h"
#include "game/browser/progress_reset.h"
#include "game/level/game_controller.h"
#include "game/manager/game_manager.h"
#include "game/ui/fullscreen_switch.h"
#include "game/ui/interface_script.h"
#include "game/ui/menu.h"

namespace bv {
namespace {

// An undrawn box hung from the middle of the parent's top edge, used to place a label. y counts
// downwards from that edge, so a row at 130 with height 50 ends at 180; keep that sum in mind when
// adding rows, since nothing here stacks them automatically.
GameObject& Row(Scene& scene, Transform& parent, const char* name, float y, float h, float w = 540) {
  GameObject& r = scene.CreateObject(name, &parent);
  ui::Pinned(r, {0.5f, 0}, {w, h}, {0, y});
  return r;
}

// A card panel in the middle of the screen that dims what is behind it and closes on Escape.
// A light rim sets it off from the dimmed field, whose colour is close to the card's face.
GameObject& Card(Scene& scene, Transform& canvas, const char* name, Vec2 size, GameObject& backdrop) {
  // The rim is the strip of the outer panel left showing around the face. The face's corner radius
  // shrinks by the same amount, 32 - 3 = 29, so the rim stays equally wide around the corners.
  constexpr float kRim = 3;
  GameObject& card = ui::Panel(scene, canvas, name, {0.42f, 0.48f, 0.66f, 1}, true, 32);
  ui::CentredPanel(card, size);
  GameObject& face = ui::Panel(scene, card.GetTransform(), "CardFace", ui::kPanel, false, 32 - kRim);
  ui::Stretch(face, kRim);
  // The builders fetch this component again to set its CloseButton, once the button that closes
  // their card exists.
  Menu& menu = card.AddComponent<Menu>();
  menu.DarkBg = true;
  menu.DarkBgObject = &backdrop;
  return card;
}

// One black, 60% opaque sheet kept as a template and shared by the cards, which store its address
// in DarkBgObject.
GameObject& BuildBackdrop(Scene& scene) {
  GameObject& bg = scene.CreateTemplate("DarkBackdrop");
  bg.AddComponent<UiRect>().Stretch();
  bg.AddComponent<UiImage>().color = {0, 0, 0, 0.6f};
  return bg;
}

// A switch with its label, `name` giving its objects' names ("Vibration": VibrationToggle,
// VibrationBox, VibrationCheck, VibrationTextRow, VibrationLabel).
Toggle& ToggleRow(Scene& scene, Transform& t, const std::string& name, const char* label, float y) {
  GameObject& row = Row(scene, t, (name + "Toggle").c_str(), y, 88, 360);
  // The image covers the whole 360 by 88 row, so the label's side of the switch is part of the
  // touch area as well as the small box.
  UiImage& back = row.AddComponent<UiImage>();
  back.color = {0.22f, 0.25f, 0.34f, 1};
  back.cornerRadius = 20;
  Toggle& toggle = row.AddComponent<Toggle>();
  GameObject& box = ui::Panel(scene, row.GetTransform(), name + "Box", {0.9f, 0.92f, 1, 1}, false, 8);
  ui::Pinned(box, {0, 0.5f}, {48, 48}, {18, 0});
  GameObject& check = ui::Panel(scene, box.GetTransform(), name + "Check", ui::kAccent, false, 5);
  ui::Centered(check, {30, 30});
  GameObject& text = scene.CreateObject(name + "TextRow", &row.GetTransform());
  // Pinned from the right: the text starts at 360 - 10 - 270 = 80, which clears the box ending at
  // 18 + 48 = 66.
  ui::Pinned(text, {1, 0.5f}, {270, 88}, {-10, 0});
  ui::Label(scene, text.GetTransform(), name + "Label", label, 34, ui::kTextLight, HAlign::Left);
  // The toggle gets the inner mark, not the box, so the empty box stays visible while the switch
  // is off.
  toggle.checkmark = &check;
  return toggle;
}

// Builds the pause card and returns it twice, as the result and through optionsOut. It also
// creates the ProgressReset component that BuildResetConfirm needs later. The Quit button and, off
// the desktop, the missing fullscreen row change the layout, so positions are computed from these
// two conditions.
GameObject& BuildOptions(Scene& scene, Transform& canvas, GameController& gc, Game_Manager& manager,
                         InterfaceScript& iface, GameObject& backdrop, const GameSettings& settings,
                         bool desktop, GameObject*& optionsOut) {
  // Rows from the top; the fullscreen switch only where there is a window to fill.
  const float fullscreenY = 366, privacyY = desktop ? 466 : 366, resetY = privacyY + 100;
  // The height follows the last button: 466 + 88 + 170 = 724 without the fullscreen row and 824
  // with it. The final 170 holds the bottom buttons, 90 high and 40 off the edge, plus a gap of
  // 40.
  GameObject& card = Card(scene, canvas, "OptionsMenu", {540, resetY + 88 + 170}, backdrop);
  Transform& t = card.GetTransform();
  ui::Label(scene, Row(scene, t, "OptionsTitleRow", 30, 80).GetTransform(), "OptionsTitle", "Paused", 52, ui::kAccent);

  // Volume: a slider whose value is the stored "Volume"; its label lines up with its left end.
  ui::Label(scene, Row(scene, t, "VolumeLabelRow", 130, 50, 460).GetTransform(), "VolumeLabel", "Volume", 32,
            ui::kTextLight, HAlign::Left);
  // Touch areas are at least 88 units (44 CSS px on a 360 px wide phone) each way: the
  // slider takes touches over twice its track's height.
  GameObject& sliderObj = Row(scene, t, "VolumeSlider", 168, 88, 460);
  // A fully transparent image gives the row an area to be touched without drawing anything over
  // the field of the card.
  sliderObj.AddComponent<UiImage>().color = {0, 0, 0, 0};
  GameObject& track = ui::Panel(scene, sliderObj.GetTransform(), "VolumeTrack", {0.22f, 0.25f, 0.34f, 1}, false, 14);
  Slider& slider = sliderObj.AddComponent<Slider>();
  GameObject& fill = ui::Panel(scene, sliderObj.GetTransform(), "VolumeFill", ui::kButton, false, 14);
  for (GameObject* bar : {&track, &fill}) {
    // Anchoring from a quarter to three quarters of the row's height makes the visible bars 44
    // high inside the 88 high touch area.
    bar->GetComponent<UiRect>()->anchorMin.y = 0.25f;
    bar->GetComponent<UiRect>()->anchorMax.y = 0.75f;
  }
  GameObject& handle = ui::Panel(scene, sliderObj.GetTransform(), "VolumeHandle", ui::kTextLight, false, 22);
  // 44 by 44 with the corner radius 22 given above makes the handle a circle.
  ui::Pinned(handle, {0, 0.5f}, {44, 44});
  slider.fillRect = fill.GetComponent<UiRect>();
  slider.handleRect = handle.GetComponent<UiRect>();
  // The range and starting value are set before the handler is bound, and the value without
  // notifying, so building the scene does not call SetVolume with a value the player never chose.
  slider.SetRange(0, 1);
  slider.SetValueWithoutNotify(1);
  slider.onValueChanged.Bind(&iface, [](InterfaceScript& i, float v) { i.SetVolume(v); });
  iface.VolumeSlider = &slider;

  // The vibration switch: authored on, to agree with the stored default.
  Toggle& toggle = ToggleRow(scene, t, "Vibration", "Vibration", 266);
  toggle.SetIsOnWithoutNotify(true);
  toggle.onValueChanged.Bind(&manager, [](Game_Manager& m, bool on) { m.SaveVibrationData(on); });
  manager.VibrateToggle = &toggle;
  if (desktop) {
    Toggle& full = ToggleRow(scene, t, "Fullscreen", "Fullscreen", fullscreenY);
    // The switch and its script refer to each other: the script holds the toggle through Switch,
    // and the toggle reports a change through Flipped. Both sit on the same object and so share
    // its lifetime.
    FullscreenSwitch& sw = full.GetGameObject().AddComponent<FullscreenSwitch>();
    sw.Switch = &full;
    full.onValueChanged.Bind(&sw, [](FullscreenSwitch& f, bool on) { f.Flipped(on); });
  }

  Button& privacy = ui::MakeButton(scene, t, "PrivacyButton", "Privacy policy", {0.35f, 0.38f, 0.48f, 1}, 30);
  // On the desktop the fullscreen row ends at 366 + 88 = 454 and this button starts at 466;
  // elsewhere the button takes the row's place at 366.
  ui::Pinned(privacy.GetGameObject(), {0.5f, 0}, {360, 88}, {0, privacyY});
  Button& reset = ui::MakeButton(scene, t, "ResetProgressButton", "Reset progress", {0.50f, 0.32f, 0.36f, 1}, 30);
  ui::Pinned(reset.GetGameObject(), {0.5f, 0}, {360, 88}, {0, resetY});
  // The reset logic sits on the options card, not on the question it opens. BuildResetConfirm
  // looks it up here and fills in ConfirmMenu, so both steps are needed before a click on Reset
  // progress can work.
  ProgressReset& resetter = card.AddComponent<ProgressReset>();
  resetter.Controller = &gc;
  resetter.Manager = &manager;
  // Passes the stage list as it stands during the build, so the stages must be loaded, and not yet
  // altered by saved progress, before this call.
  resetter.KeepShipped(gc.Stages);
  reset.onClick.Bind(&resetter, [](ProgressReset& r) { r.Ask(); });
  // The address is copied into the handler because settings is only a reference and need not
  // outlive the build, while the click comes much later.
  privacy.onClick.Bind(&manager, [url = settings.privacyPolicyUrl](Game_Manager& m) { m.OpenURL(url); });
  Button& quit = ui::MakeButton(scene, t, "QuitButton", "Quit", {0.80f, 0.32f, 0.32f, 1}, 32);
  ui::Pinned(quit.GetGameObject(), {0.5f, 1}, {200, 90}, {-130, -40});
  quit.onClick.Bind(&manager, [](Game_Manager& m) { m.QuitGame(); });
  // Where the game cannot end itself (a web page), Resume stands alone in the middle.
  const Device* device = scene.GetService<Device>();
  // With no Device service registered the game is taken to be able to quit, so the button is
  // shown.
  const bool canQuit = !device || device->CanQuit();
  // The button exists either way and is only switched off, so code that looks it up by name can
  // still expect the object.
  quit.GetGameObject().SetActive(canQuit);

  Button& resume = ui::MakeButton(scene, t, "ResumeButton", "Resume");
  // Beside Quit, which covers -230 to -30 from the middle, Resume covers -10 to 230: a gap of 20
  // and a pair that is centred as a whole. Change either width and both offsets have to follow.
  ui::Pinned(resume.GetGameObject(), {0.5f, 1}, {240, 90}, {canQuit ? 110.0f : 0.0f, -40});
  // The in-game menu is read now, not at the click. If the controller has none yet, Resume still
  // works but never brings the bar back. The end menu, by contrast, is looked up at each click.
  GameObject* inGame = gc.InGameMenu.Get();
  // Resume gives back what the options covered. Over an ended level (ended before the
  // pause or during it) that is the end panel alone: the in-game bar left with the level.
  resume.onClick.Bind(&gc, [options = ObjectRef<GameObject>(&card), inGame = ObjectRef<GameObject>(inGame)](GameController& c) {
    c.Resume();
    if (options) options->SetActive(false);
    const GameObject* end = c.GameEndMenu.Get();
    if (inGame && !(end && end->ActiveSelf())) inGame->SetActive(true);
  });
  // The card's close button is Resume, whose handler also resumes the controller; merely hiding
  // the card would leave that out.
  card.GetComponent<Menu>()->CloseButton = &resume;
  card.SetActive(false);
  optionsOut = &card;
  return card;
}

// The button copied for a level in the browser. Its parts are all created here, whatever the
// level's state: number, lock, cleared badge, current mark and stars. Choosing which to show is
// left to the two level components.
GameObject& BuildLevelButtonTemplate(Scene& scene, InterfaceScript& iface) {
  GameObject& b = scene.CreateTemplate("LevelButton");
  b.AddComponent<UiRect>();
  UiImage& img = b.AddComponent<UiImage>();
  img.cornerRadius = 20;
  Button& button = b.AddComponent<Button>();
  GameLevelOpen& level = b.AddComponent<GameLevelOpen>();
  // A click has two separate bindings, one for the sound and one for opening the level, so either
  // can be changed without touching the other.
  button.onClick.Bind(&iface, [](InterfaceScript& i) { i.PlayClickSound(); });
  button.onClick.Bind(&level, [](GameLevelOpen& l) { l.OpenLevel(); });
  GameObject& number = scene.CreateTemplateChild(b, "Number");
  number.AddComponent<UiRect>().Stretch();
  Text& t = number.AddComponent<Text>();
  t.fontSize = 44;
  t.bold = true;
  t.color = ui::kTextLight;
  // The lock: a shackle arch over a body, drawn with three rounded rectangles.
  GameObject& lock = scene.CreateTemplateChild(b, "Lock");
  // In this 44 by 54 box the shackle fills the top 32 and the body the bottom 32, so they overlap
  // by 32 + 32 - 54 = 10 and no gap shows between them.
  lock.AddComponent<UiRect>().Centered({44, 54});
  const Color metal{0.85f, 0.87f, 0.93f, 1};
  GameObject& shackle = scene.CreateTemplateChild(lock, "Shackle");
  shackle.AddComponent<UiRect>().Pinned({0.5f, 0}, {30, 32});
  UiImage& s = shackle.AddComponent<UiImage>();
  s.color = metal;
  s.cornerRadius = 14;
  // The decorations refuse touches so that a tap on them counts as a tap on the button underneath.
  s.raycastTarget = false;
  GameObject& hole = scene.CreateTemplateChild(shackle, "Hole");
  // The hole leaves 8 of metal above it and (30 - 16) / 2 = 7 on each side. It ends at 30, below
  // the body's top at 22, so its lower edge falls behind the body.
  hole.AddComponent<UiRect>().Pinned({0.5f, 0}, {16, 22}, {0, 8});
  UiImage& h = hole.AddComponent<UiImage>();
  // The hole is painted, not cut. It takes the default locked colour from a temporary
  // GameLevelOpen so that it matches a locked button's face; a colour set on one instance only
  // would not reach it.
  h.color = GameLevelOpen().LockedColor;
  h.cornerRadius = 7;
  h.raycastTarget = false;
  GameObject& body = scene.CreateTemplateChild(lock, "Body");
  body.AddComponent<UiRect>().Pinned({0.5f, 1}, {44, 32});
  UiImage& bi = body.AddComponent<UiImage>();
  bi.color = metal;
  bi.cornerRadius = 6;
  bi.raycastTarget = false;
  // The progress marks: a check badge on a cleared level, an underline on the current one.
  GameObject& check = scene.CreateTemplateChild(b, "Cleared");
  // The offset pushes the badge 6 units out past the button's top right corner, and a radius of
  // half its size makes it round.
  check.AddComponent<UiRect>().Pinned({1, 0}, {38, 38}, {6, -6});
  UiImage& ci = check.AddComponent<UiImage>();
  ci.color = {0.30f, 0.80f, 0.48f, 1};
  ci.cornerRadius = 19;
  ci.raycastTarget = false;
  GameObject& tick = scene.CreateTemplateChild(check, "Tick");
  tick.AddComponent<UiRect>().Stretch();
  Text& tt = tick.AddComponent<Text>();
  tt.text = "\u2713";
  tt.fontSize = 26;
  tt.bold = true;
  tt.color = ui::kTextLight;
  GameObject& current = scene.CreateTemplateChild(b, "Current");
  current.AddComponent<UiRect>().Pinned({0.5f, 1}, {60, 8}, {0, -12});
  UiImage& cu = current.AddComponent<UiImage>();
  cu.color = ui::kAccent;
  cu.cornerRadius = 4;
  cu.raycastTarget = false;
  // The best stars along the bottom edge, under the number.
  GameObject& stars = scene.CreateTemplateChild(b, "Stars");
  stars.AddComponent<UiRect>().Pinned({0.5f, 1}, {112, 30}, {0, -3});
  Text& st = stars.AddComponent<Text>();
  st.fontSize = 26;
  st.color = ui::kAccent;
  // Neither this component nor GameLevelOpen is handed pointers to the parts made above, so treat
  // the children's names and nesting as something other code may depend on.
  b.AddComponent<LevelMarkBadge>();
  return b;
}

// One page of the browser: a grid that holds a stage's level buttons. It keeps the address of the
// button template, so that template has to be built first and must outlive the entry.
GameObject& BuildStageEntryTemplate(Scene& scene, GameObject& levelButton) {
  GameObject& entry = scene.CreateTemplate("StageEntry");
  entry.AddComponent<UiRect>().Stretch();
  entry.AddComponent<GameStageOpen>().LevelListItem = &levelButton;
  GameObject& frame = scene.CreateTemplateChild(entry, "Frame");
  frame.AddComponent<UiRect>().Stretch();
  GameObject& grid = scene.CreateTemplateChild(frame, "LevelGrid");
  grid.AddComponent<UiRect>().Stretch();
  GridLayout& layout = grid.AddComponent<GridLayout>();
  // Four cells and their gaps take 4 * 112 + 3 * 22 = 514, or 534 with the padding, which fits the
  // 600 wide content box. BuildBrowser repeats the columns, cell size, spacing and padding as
  // plain numbers to work out its height, so change both together.
  layout.columns = 4;
  layout.cellSize = {112, 112};
  layout.spacing = {22, 22};
  layout.padding = {10, 10, 10, 10};
  layout.childAlignment = HAlign::Center;
  return entry;
}

// Builds the stage browser and hands its movable parts to the manager. The card's size is fixed
// here from the stages known at this moment; a longer stage added later would not enlarge it.
GameObject& BuildBrowser(Scene& scene, Transform& canvas, GameController& gc, Game_Manager& manager,
                         InterfaceScript& iface, GameObject& backdrop) {
  // The card is as tall as the longest stage's grid needs: no empty band under the levels.
  size_t most = 1;
  // Starting from 1 keeps room for one row of levels even when there are no stages or they are all
  // empty.
  for (const GameStage& s : gc.Stages) most = std::max(most, s.Levels.size());
  // Integer division rounded up to whole rows of four: 8 levels give 11 / 4 = 2, and 9 give 12 / 4
  // = 3. The conversion to float must stay outside the division.
  const float rows = static_cast<float>((most + 3) / 4);
  // Cells, the gaps between them and 10 of padding at both ends: 3 rows need 336 + 44 + 20 = 400,
  // which makes the card 200 + 400 + 130 = 730 high.
  const float gridHeight = rows * 112 + (rows - 1) * 22 + 20;
  GameObject& card = Card(scene, canvas, "LevelAndStageMenu", {640, 200 + gridHeight + 130}, backdrop);
  Transform& t = card.GetTransform();
  manager.LevelAndStageMenu = &card;
  // The stage's number as a badge beside its name; the line below says "Stage N of M".
  GameObject& badge = ui::Panel(scene, t, "StageNumberBadge", {0.22f, 0.25f, 0.34f, 1}, false, 24);
  ui::Pinned(badge, {0.5f, 0}, {48, 48}, {0, 20});
  manager.StageIndexInfoText = &ui::Label(scene, badge.GetTransform(), "StageIndexInfoText", "1", 28, ui::kTextLight);
  manager.StageInfoText =
      &ui::Label(scene, Row(scene, t, "StageNameRow", 74, 64, 420).GetTransform(), "StageInfoText", "", 44, ui::kAccent);
  Text& progress = ui::Label(scene, Row(scene, t, "StageProgressRow", 140, 40, 420).GetTransform(), "StageProgressText",
                             "", 28, {0.8f, 0.84f, 0.95f, 1});
  // Lives on the card and reads from the manager; the two texts it is given start empty.
  StageProgress& sp = card.AddComponent<StageProgress>();
  sp.Manager = &manager;
  sp.ProgressText = &progress;
  GameObject& starsRow = scene.CreateObject("StageStarsRow", &t);
  ui::Pinned(starsRow, {1, 0}, {150, 40}, {-20, 24});
  sp.StarsText = &ui::Label(scene, starsRow.GetTransform(), "StageStarsText", "", 26, ui::kAccent, HAlign::Right);
  Button& prev = ui::MakeButton(scene, t, "PrevStageButton", "<", ui::kButton, 44);
  // The arrow ends at 22 + 88 = 110, exactly where the centred 420 wide name row begins on a 640
  // wide card. Widening the row or the arrows would make them overlap.
  ui::Pinned(prev.GetGameObject(), {0, 0}, {88, 88}, {22, 62});
  prev.onClick.Bind(&manager, [](Game_Manager& m) { m.MoveStageList(-1); });
  Button& next = ui::MakeButton(scene, t, "NextStageButton", ">", ui::kButton, 44);
  ui::Pinned(next.GetGameObject(), {1, 0}, {88, 88}, {-22, 62});
  next.onClick.Bind(&manager, [](Game_Manager& m) { m.MoveStageList(1); });
  manager.LevelListPrevBtn = &prev.GetGameObject();
  manager.LevelListNextBtn = &next.GetGameObject();

  GameObject& content = scene.CreateObject("StageListContent", &t);
  ui::Pinned(content, {0.5f, 0}, {600, gridHeight}, {0, 200});
  manager.StageListContent = &content;
  // Built from the inside out, since the stage entry stores the level button template's address.
  manager.StageListItem = &BuildStageEntryTemplate(scene, BuildLevelButtonTemplate(scene, iface));

  Button& close = ui::MakeButton(scene, t, "CloseLevelsButton", "Close", {0.35f, 0.38f, 0.48f, 1});
  ui::Pinned(close.GetGameObject(), {0.5f, 1}, {240, 88}, {0, -20});
  // Closing goes through the manager instead of just hiding the card, unlike Cancel and OK on the
  // two smaller cards.
  close.onClick.Bind(&manager, [](Game_Manager& m) { m.ExitFromStageMenu(); });
  card.GetComponent<Menu>()->CloseButton = &close;
  card.SetActive(false);
  return card;
}

// Reset progress asks first: it cannot be undone.
GameObject& BuildResetConfirm(Scene& scene, Transform& canvas, ProgressReset& resetter, GameObject& backdrop) {
  GameObject& card = Card(scene, canvas, "ResetProgressMenu", {600, 400}, backdrop);
  Transform& t = card.GetTransform();
  ui::Label(scene, Row(scene, t, "ResetTitleRow", 30, 70).GetTransform(), "ResetTitle", "Reset progress?", 46, ui::kAccent);
  // The two text rows share their names, so a lookup by name cannot tell them apart.
  ui::Label(scene, Row(scene, t, "ResetLine", 120, 44).GetTransform(), "ResetText", "Opened levels, bests and stars", 28);
  ui::Label(scene, Row(scene, t, "ResetLine", 168, 44).GetTransform(), "ResetText", "are erased; your settings stay.", 28);
  Button& cancel = ui::MakeButton(scene, t, "ResetCancelButton", "Cancel", {0.35f, 0.38f, 0.48f, 1});
  ui::Pinned(cancel.GetGameObject(), {0.5f, 1}, {220, 84}, {-125, -36});
  // Cancel only hides the card; the resetter is not told, and nothing is erased.
  cancel.onClick.Bind(&card, [](GameObject& c) { c.SetActive(false); });
  Button& confirm = ui::MakeButton(scene, t, "ResetConfirmButton", "Reset", {0.80f, 0.32f, 0.32f, 1});
  ui::Pinned(confirm.GetGameObject(), {0.5f, 1}, {220, 84}, {125, -36});
  // This handler does not hide the card itself; the resetter has it as ConfirmMenu.
  confirm.onClick.Bind(&resetter, [](ProgressReset& r) { r.Confirm(); });
  // Cancel is the close button, so dismissing the card takes the path that erases nothing.
  card.GetComponent<Menu>()->CloseButton = &cancel;
  resetter.ConfirmMenu = &card;
  card.SetActive(false);
  return card;
}

// Builds the notice hidden and leaves it with the manager as PrivacyPolicyMenu. Reading the policy
// does not close it; OK does.
GameObject& BuildPrivacyNotice(Scene& scene, Transform& canvas, Game_Manager& manager, GameObject& backdrop,
                               const GameSettings& settings) {
  GameObject& card = Card(scene, canvas, "PrivacyPolicyMenu", {600, 560}, backdrop);
  Transform& t = card.GetTransform();
  ui::Label(scene, Row(scene, t, "PrivacyTitleRow", 30, 70).GetTransform(), "PrivacyTitle", "Your privacy", 46, ui::kAccent);
  const char* lines[] = {"Brick Volley keeps your progress and", "settings on this device only.",
                         "Adverts help keep the game free.", "Read the policy for the details."};
  // Lines are 44 high and 48 apart, so the four end at 130 + 3 * 48 + 44 = 318. The buttons start
  // at 560 - 34 - 88 = 438, which leaves room for two more lines before the card must grow.
  float y = 130;
  for (const char* line : lines) {
    ui::Label(scene, Row(scene, t, "PrivacyLine", y, 44).GetTransform(), "PrivacyText", line, 28);
    y += 48;
  }
  Button& read = ui::MakeButton(scene, t, "PrivacyReadButton", "Read", {0.35f, 0.38f, 0.48f, 1});
  ui::Pinned(read.GetGameObject(), {0.5f, 1}, {220, 88}, {-125, -34});
  read.onClick.Bind(&manager, [url = settings.privacyPolicyUrl](Game_Manager& m) { m.OpenURL(url); });
  Button& ok = ui::MakeButton(scene, t, "PrivacyOkButton", "OK");
  ui::Pinned(ok.GetGameObject(), {0.5f, 1}, {220, 88}, {125, -34});
  ok.onClick.Bind(&card, [](GameObject& c) { c.SetActive(false); });
  card.GetComponent<Menu>()->CloseButton = &ok;
  manager.PrivacyPolicyMenu = &card;
  card.SetActive(false);
  return card;
}

}  // namespace

// Call this once the controller has its stages and in-game menu. The desktop flag only adds the
// fullscreen row and the space for it.
MenuPanels BuildMenuPanels(Scene& scene, Transform& canvas, GameController& gc, Game_Manager& manager,
                           InterfaceScript& iface, const GameSettings& settings, bool desktop) {
  MenuPanels m;
  // The backdrop comes first because the cards take a reference to it.
  m.backdrop = &BuildBackdrop(scene);
  BuildOptions(scene, canvas, gc, manager, iface, *m.backdrop, settings, desktop, m.options);
  // This has to follow BuildOptions: it dereferences the ProgressReset found on the options card.
  // The returned card is dropped, as the resetter now refers to it.
  BuildResetConfirm(scene, canvas, *m.options->GetComponent<ProgressReset>(), *m.backdrop);
  m.browser = &BuildBrowser(scene, canvas, gc, manager, iface, *m.backdrop);
  m.privacy = &BuildPrivacyNotice(scene, canvas, manager, *m.backdrop, settings);
  return m;
}

}  // namespace bv
