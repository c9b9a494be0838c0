/*
 * Builds what the player sees around the field: the in-game bar, the play controls, the start
 * card, the end panel and two notices about saved progress. Texts the controller writes are stored
 * directly in its fields, while other parts that need later wiring come back in PlayInterface.
 * Buttons with an obvious controller action are bound here; others are returned without a handler.
 * The two notices are built separately on an existing canvas and start hidden.
 */
#include "game/assembly/play_interface.h"

#include <string>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "game/assembly/ui_kit.h"
#include "game/level/game_controller.h"
#include "game/ui/audio_player.h"
#include "game/ui/notice.h"
#include "game/ui/store_warnings.h"

namespace bv {

// Creates the canvas and the four play screens on it. None is switched off here, so the caller
// decides which one shows first. Pause, Levels, fast forward and the end panel's Levels button do
// nothing until the caller binds them, and the controller's menu fields are not set here either.
PlayInterface BuildInterface(Scene& scene, GameController& gc, const GameContent& content) {
  PlayInterface ui;
  Transform& canvas = ui::Canvas(scene, "Canvas").GetTransform();
  ui.canvas = &canvas;

  // In-game bar: level number and the pause button. On a phone held upright it spans the
  // screen's top edge; a wide screen has room beside the field, where a card of it stands
  // clear of the bricks.
  GameObject& inGame = scene.CreateObject(names::kInGameMenu, &canvas);
  ui::SafeArea(inGame);
  GameObject& bar = ui::Panel(scene, inGame.GetTransform(), "TopBar", {0.08f, 0.09f, 0.13f, 0.85f});
  UiRect& barRect = *bar.GetComponent<UiRect>();
  // Anchors at both ends of the top edge stretch the bar across the screen. A sizeDelta of 0 then
  // adds nothing to that width, and 96 is the height, hanging down from the pivot at the top.
  barRect.anchorMin = {0, 0};
  barRect.anchorMax = {1, 0};
  barRect.pivot = {0.5f, 0};
  barRect.sizeDelta = {0, 96};
  // The second layout, for wide screens: a 250 by 200 card near the top left corner. The bar's
  // children get a wide placement too, and a new child needs both or it will sit wrongly in one of
  // them.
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
  // In the wide card both buttons move to the bottom. Levels ends at 12 + 130 = 142 and pause
  // starts at 250 - 12 - 88 = 150, so only 8 units separate them.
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
  // The position is a fraction of the height, written against a 1280 unit tall layout: 792 / 1280
  // is about 0.62. The start card lies at nearly the same spot, so the two would cover each other
  // if their menus were shown together.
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
  // Makes a row of the end card, y units below its top. It captures locals by reference, so it
  // must not be kept beyond this function.
  auto row = [&](const char* name, float y, float h) -> Transform& {
    GameObject& r = scene.CreateObject(name, &endCard.GetTransform());
    ui::Pinned(r, {0.5f, 0}, {540, h}, {0, y});
    return r.GetTransform();
  };
  gc.GameEndMenuStageText = &ui::Label(scene, row("EndStageRow", 30, 50), "GameEndMenuStageText", "", 30, ui::kAccent);
  gc.GameEndMenuLevelText = &ui::Label(scene, row("EndLevelRow", 80, 60), "GameEndMenuLevelText", "", 40);
  gc.GameEndMenuStatusText = &ui::Label(scene, row("EndStatusRow", 150, 110), "GameEndMenuStatusText", "", 84, ui::kAccent);
  ui.endStars = &ui::Label(scene, row("EndStarsRow", 256, 56), "EndStarsText", "", 50, ui::kAccent);
  // This hint, the info text and the record all start in the same row at 316, so whoever fills
  // them must leave the others empty or move them. The record's row and the card are returned as
  // rectangles, which makes that possible.
  ui.endStarsHint = &ui::Label(scene, row("EndStarsHintRow", 316, 50), "EndStarsHintText", "", 24, {0.8f, 0.84f, 0.95f, 1});
  gc.GameEndMenuInfoText = &ui::Label(scene, row("EndInfoRow", 316, 50), "GameEndMenuInfoText", "", 30);
  Transform& recordRow = row("EndRecordRow", 316, 50);
  ui.endRecord = &ui::Label(scene, recordRow, "EndRecordText", "", 30, {0.8f, 0.84f, 0.95f, 1});
  ui.endRecordRow = recordRow.GetGameObject().GetComponent<UiRect>();
  ui.endCard = endCard.GetComponent<UiRect>();
  Button& next = ui::MakeButton(scene, endCard.GetTransform(), "NextLevelButton", "Next", {0.25f, 0.72f, 0.45f, 1});
  // Three buttons 170 wide stand 190 apart, which leaves gaps of 20. Together they reach from -275
  // to 275, 15 inside each edge of the 580 wide card.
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
  // Shares the object with the audio source and the animator, so the three work on the same panel.
  end.AddComponent<AudioPlayer>();
  Animator& appear = end.AddComponent<Animator>();
  AnimationClip pop("Appear", 0.25f);
  // The clip carries just this event, 0.05 seconds into its 0.25. The event is matched by its
  // text, so renaming it would silence the end sound.
  pop.events = {{0.05f, "Play"}};
  appear.AddState(std::move(pop));
  // The default state is chosen by name and must be the one the clip was created with.
  appear.SetDefaultState("Appear");
  ui.end = &end;
  // Returned as the whole object, so the button can be hidden when there is no next level to
  // offer.
  ui.nextButton = &next.GetGameObject();

  // The options panel is built with the other menu panels; the pause button opens it.
  ui.pause = &pause;
  return ui;
}

// Builds the hidden card that offers to undo an erase of the saved progress. The caller gets the
// Notice to show it with; the Undo button only calls the controller and does not close the card
// itself.
Notice& BuildErasedNotice(Scene& scene, Transform& canvas, GameController& gc) {
  GameObject& card = ui::Panel(scene, canvas, "StoreErasedNotice", {0.55f, 0.16f, 0.16f, 0.94f}, false, 24);
  // Starting at 112 keeps the card 16 below the 96 high bar of the upright layout.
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

// Builds a hidden card with a fixed set of empty lines, and the StoreWarnings component that is
// given those lines and the card. Nothing is returned: the component on the canvas is the only
// link to the card made here.
void BuildStoreWarnings(Scene& scene, Transform& canvas) {
  constexpr int kLines = 9;
  GameObject& card = ui::Panel(scene, canvas, "StoreWarningNotice", {0.45f, 0.30f, 0.08f, 0.95f}, false, 24);
  // The height grows with the line count: 76 + 34 * 9 = 382. The last line starts at 64 + 34 * 8 =
  // 336 and ends at 368, which leaves 14 below it.
  ui::Pinned(card, {0.5f, 0}, {660, 76.0f + 34 * kLines}, {0, 260});
  GameObject& title = scene.CreateObject("StoreWarningTitleRow", &card.GetTransform());
  ui::Pinned(title, {0.5f, 0}, {620, 48}, {0, 12});
  ui::Label(scene, title.GetTransform(), "StoreWarningTitle", "About your saved progress", 32);
  // The component goes on the canvas object, not on the card, because the card is switched off at
  // the end of this function.
  StoreWarnings& feed = canvas.GetGameObject().AddComponent<StoreWarnings>();
  for (int i = 0; i < kLines; ++i) {
    GameObject& row = scene.CreateObject("StoreWarningLineRow" + std::to_string(i + 1), &card.GetTransform());
    ui::Pinned(row, {0.5f, 0}, {620, 32}, {0, 64.0f + 34 * i});
    // Lines are stored from top to bottom, so index 0 is the row named with a 1.
    feed.Lines.emplace_back(&ui::Label(scene, row.GetTransform(), "StoreWarningText" + std::to_string(i + 1), "", 22,
                                       {1, 0.93f, 0.82f, 1}));
  }
  Notice& notice = card.AddComponent<Notice>();
  // Twice the time of the erased notice, as there can be up to nine lines to read.
  notice.Seconds = 8;
  feed.Card = &notice;
  card.SetActive(false);
}

}  // namespace bv
