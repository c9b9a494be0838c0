/*
 * Turns the level's events into panel switches, texts, a sound clip and animator triggers. Listen
 * binds one handler to each of four events: preparing writes the level and stage names and shows
 * the pre-play panels, starting swaps these for the playing ones, and an end first brings up the
 * end panel, then fills it from the LevelEnd. The presenter keeps no state of its own; the
 * handlers work on the controller passed to them.
 */
#include "game/level/level_presenter.h"

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/text.h"
#include "game/level/game_controller.h"

namespace bv {
namespace {

void ShowPanels(const std::vector<ObjectRef<GameObject>>& panels, bool show) {
  for (const auto& p : panels)
    if (GameObject* g = p.Get()) g->SetActive(show);
}

// An unset reference is skipped, so a scene may leave out a text.
void SetText(const ObjectRef<Text>& text, const std::string& value) {
  if (Text* t = text.Get()) t->text = value;
}

void SetActive(const ObjectRef<GameObject>& object, bool active) {
  if (GameObject* g = object.Get()) g->SetActive(active);
}

const char* InfoLine(LevelEnd::Info info) {
  switch (info) {
    case LevelEnd::Info::MaxLevel: return "You reach the max level!!";
    case LevelEnd::Info::StageUnlocked: return "New stage unlocked!!";
    case LevelEnd::Info::None: break;
  }
  // None yields an empty string, which wipes the line a previous end left.
  return "";
}

void ShowPrepared(GameController& gc) {
  const std::string levelText = "Level " + std::to_string(gc.CurrentLevel + 1);
  // Relies on Restart returning before onPrepared when Stages is empty, and on CurrentStage being
  // clamped beforehand.
  const std::string& stageName = gc.Stages[static_cast<size_t>(gc.CurrentStage)].StageName;
  SetText(gc.GameEndMenuLevelText, levelText);
  SetText(gc.InGameMenuLevelText, levelText);
  SetText(gc.BeforePlayingLevelText, levelText);
  SetText(gc.GameEndMenuStageText, stageName);
  SetText(gc.BeforePlayingStageText, stageName);
  SetActive(gc.InGameMenu, true);
  SetActive(gc.GameEndMenu, false);
  ShowPanels(gc.OnPlayingMenu, false);
  ShowPanels(gc.BeforePlayingMenu, true);
}

void ShowEnd(GameController& gc, const LevelEnd& end) {
  const bool cleared = end.outcome == LevelOutcome::Clear;
  SetText(gc.GameEndMenuStatusText, cleared ? "Clear!" : "Lose!");
  // The clip only: the end panel's appear animation plays it.
  if (end.first)
    if (AudioSource* s = gc.GameEndSource.Get()) s->SetClip(cleared ? gc.GameWinSound : gc.GameOverSound);
  SetText(gc.GameEndMenuInfoText, InfoLine(end.info));
  SetActive(gc.NextLevelBtn, end.nextLevelOpen);
  ShowPanels(gc.OnPlayingMenu, false);
  ShowPanels(gc.BeforePlayingMenu, true);
  LevelPresenter::FoldShootLine(gc);
  if (auto* animator = gc.GetComponent<Animator>()) animator->SetTrigger("End");
}

}  // namespace

// Start calls this before its first Restart, so the first onPrepared is already heard.
void LevelPresenter::Listen(GameController& level) {
  level.onPrepared.Bind(&level, [](GameController& gc) { ShowPrepared(gc); });
  level.onStarted.Bind(&level, [](GameController& gc) {
    ShowPanels(gc.OnPlayingMenu, true);
    ShowPanels(gc.BeforePlayingMenu, false);
  });
  level.onEnding.Bind(&level, [](GameController& gc, LevelOutcome) {
    SetActive(gc.GameEndMenu, true);
    SetActive(gc.InGameMenu, false);
  });
  level.onEnded.Bind(&level, [](GameController& gc, const LevelEnd& end) { ShowEnd(gc, end); });
}

void LevelPresenter::FoldShootLine(GameController& level) {
  // Point 2 exists only from three points up; a shorter line stays untouched.
  if (LineRenderer* line = level.ShootLineRenderer.Get(); line && line->PositionCount() >= 3) {
    line->SetPosition(1, line->GetPosition(0));
    line->SetPosition(2, line->GetPosition(0));
  }
}

}  // namespace bv
