#include "game/bot/bot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_layout.h"
#include "game/ball/ball.h"
#include "game/bot/shown.h"
#include "game/brick/brick.h"
#include "game/level/game_controller.h"

namespace bv {
namespace {

// The main scene's controls the bot presses.
constexpr const char* kRecallButton = "TakeAllBallsButton";
constexpr const char* kNextButton = "NextLevelButton";
constexpr const char* kRetryButton = "RestartButton";
// Notices that stand between the player and the field; a player closes them and goes on.
// A rewarded video (its countdown shows) is watched to its end, or closed when it runs on.
constexpr const char* kDismissButtons[] = {"AdvertCloseButton", "PrivacyOkButton"};
constexpr const char* kVideoCountdown = "AdvertCountdown";
constexpr long kVideoWatchTicks = 60 * 12;


// After a volley the bricks glide a row down and check the end line 0.1 s later: aim once
// that has settled, so the look-ahead sees them where they stay and a loss is seen first.
constexpr long kSettleTicks = 12;
constexpr long kEndPanelTicks = 45;      // let the end panel appear before pressing on
constexpr long kLossBurstTicks = 600;    // at most this long for the loss burst to finish
constexpr int kMaxVolleysPerLevel = 150; // a level that takes longer is stuck (no way to win it)
constexpr long kPhaseWatchdogTicks = 60L * 60 * 10;  // ten minutes of game time in one phase

const char* OutcomeName(BotLevelResult::Outcome o) {
  switch (o) {
    case BotLevelResult::Outcome::Clear: return "clear";
    case BotLevelResult::Outcome::Lose: return "lose";
    case BotLevelResult::Outcome::Stuck: return "stuck";
  }
  return "?";
}

int LevelCount(const GameController& gc) {
  int n = 0;
  for (const GameStage& s : gc.Stages) n += static_cast<int>(s.Levels.size());
  return n;
}

}  // namespace

Bot::Bot(Engine& engine, BotOptions options)
    : engine_(engine), options_(options), random_(options.seed), videoCountdown_(kVideoCountdown) {
  for (const char* button : kDismissButtons) dismissButtons_.emplace_back(button);
}

// Asked for at every tick: the scene has one controller, kept while it lives and is active.
GameController* Bot::Controller() const {
  if (GameController* c = controller_.Get(); c && c->GetGameObject().ActiveInHierarchy()) return c;
  controller_ = GameController::Find(engine_.GetScene());
  return controller_.Get();
}

const Ball* Bot::TemplateBall(const GameController& gc) const {
  const GameObject* tmpl = gc.BallPrefabs.Get();
  if (tmpl != ballTemplate_.Get()) {
    ballTemplate_ = const_cast<GameObject*>(tmpl);
    templateBall_ = tmpl ? const_cast<Ball*>(tmpl->GetComponent<Ball>()) : nullptr;
  }
  return templateBall_.Get();
}

void Bot::Print(const std::string& line) const {
  std::ostream& out = options_.out ? *options_.out : std::cout;
  out << line << '\n';
  out.flush();
}

void Bot::Problem(const std::string& what) {
  // A check that breaks every frame would drown the run: each message once, 50 printed.
  if (std::count(problems_.begin(), problems_.end(), what) > 0) return;
  problems_.push_back(what);
  if (problems_.size() > 50) return;
  Print("bot: PROBLEM at tick " + std::to_string(ticks_) + ": " + what);
}

long Bot::VolleyTickBound() const {
  GameController* gc = Controller();
  if (!gc) return 0;
  float speed = 15, length = 17;
  if (const Ball* b = TemplateBall(*gc)) speed = b->Speed * gc->BallMasterSpeed;
  if (gc->TopBorder && gc->BottomBorder)
    length = gc->TopBorder->GetTransform().Position().z - gc->BottomBorder->GetTransform().Position().z;
  const float firing = static_cast<float>(gc->BallStartCount) * gc->ShootDelayPerBall;
  const float crossing = speed > 0 ? 2 * std::fabs(length) / speed : 10.0f;
  return static_cast<long>(options_.recallAfter * (firing + crossing) / kTickSeconds);
}

void Bot::Feed(Input& input) {
  if (phase_ == Phase::Done) return;
  ++ticks_;
  ++phaseTicks_;
  GameController* gc = Controller();
  if (!gc || gc->Stages.empty()) {
    Problem("the scene has no level controller with stages to play");
    phase_ = Phase::Done;
    return;
  }
  if (options_.check) CheckEveryTick(*gc);
  // Queued presses and releases play out one a frame; decisions wait for them.
  if (queue_.empty()) {
    const Phase before = phase_;
    Decide(*gc, input);
    if (phase_ != before) phaseTicks_ = 0;
    if (phaseTicks_ > kPhaseWatchdogTicks) {
      Problem("nothing happened for ten minutes of game time (phase " + std::to_string(static_cast<int>(phase_)) +
              "); the run stops here");
      phase_ = Phase::Done;
    }
    if (phase_ == Phase::Done && options_.quitWhenDone) engine_.Quit();
  }
  if (!queue_.empty()) {
    const Step s = queue_.front();
    queue_.pop_front();
    if (s.kind == Step::Down)
      input.PointerDownAt(s.at);
    else
      input.PointerUpAt(s.at);
  }
}

void Bot::Decide(GameController& gc, const Input& input) {
  if (HandleNotices(input)) return;
  switch (phase_) {
    case Phase::Begin:
      // A run covers the catalogue from its start, as a level button of the browser would.
      if (gc.CurrentStage != 0 || gc.CurrentLevel != 0) gc.PlayLevel(0, 0, true);
      BeginLevel(gc);
      break;
    case Phase::WaitTap:
      if (gc.PlayerCanClick && !gc.isPlayerReady && !Active(gc.GameEndMenu)) TapField(input);
      break;
    case Phase::WaitBuild:
      if (!gc.isPlayerReady)
        phase_ = Phase::WaitTap;  // the tap was not taken; try again
      else if (!gc.WaitForBricks)
        phase_ = Phase::Aim;
      break;
    case Phase::Aim:
      if (Active(gc.GameEndMenu)) {
        NoteLevelEnd(gc);
      } else if (level_.volleys >= kMaxVolleysPerLevel) {
        level_.outcome = BotLevelResult::Outcome::Stuck;
        Problem("stage " + std::to_string(level_.stage + 1) + " level " + std::to_string(level_.level + 1) +
                " did not end within " + std::to_string(kMaxVolleysPerLevel) + " volleys");
        levelOver_ = true;
        phase_ = Phase::LevelEnded;
      } else if (phaseTicks_ >= kSettleTicks && !gc.Paused && !gc.WaitForBalls && !gc.WaitForBricks &&
                 gc.isPlayerReady) {
        Aim(gc, input);
      }
      break;
    case Phase::Firing:
      // The release has gone through; a volley that did not start is aimed again.
      if (gc.WaitForBalls) {
        phase_ = Phase::Volley;
        volleySeen_ = true;
        WatchVolley(gc);
      } else {
        phase_ = Phase::Aim;
      }
      break;
    case Phase::Volley: WatchVolley(gc); break;
    case Phase::LevelEnded: LeaveLevel(gc); break;
    case Phase::Done: break;
  }
}

bool Bot::HandleNotices(const Input& input) {
  Scene& scene = engine_.GetScene();
  if (videoCountdown_.Get(scene) && ++videoTicks_ < kVideoWatchTicks) return true;
  for (KeptFind& button : dismissButtons_)
    if (GameObject* g = button.Get(scene); g && Click(*g, input)) {
      ++notices_;
      return true;
    }
  videoTicks_ = 0;
  return false;
}

void Bot::BeginLevel(GameController& gc) {
  level_ = {};
  level_.stage = gc.CurrentStage;
  level_.level = gc.CurrentLevel;
  level_.stageName = gc.Stages[static_cast<size_t>(gc.CurrentStage)].StageName;
  levelStartTick_ = ticks_;
  levelOver_ = false;
  failedAims_.clear();
  SeedForLevel();
  phase_ = Phase::WaitTap;
}

void Bot::SeedForLevel() {
  // The player model's chance starts afresh for each level and attempt, from the seed and where
  // it is: how one level went (or how long it took) then leaves every other level's play alone,
  // so a level's clear rate answers to that level only.
  random_ = options_.seed;
  for (uint64_t part : {static_cast<uint64_t>(level_.stage), static_cast<uint64_t>(level_.level),
                        static_cast<uint64_t>(attempts_)})
    random_ = (random_ ^ part) * 0x9e3779b97f4a7c15ull + NextRandom();
}

bool Bot::FreeFieldPoint(const Input& input, Vector3 world, PointerPosition& out) const {
  Scene& scene = engine_.GetScene();
  Camera* cam = Camera::Main(scene);
  if (!cam) return false;
  const int w = input.ScreenWidth(), h = input.ScreenHeight();
  Vector3 s = cam->WorldToScreenPoint(world, w, h);
  if (s.z <= 0 || s.x < 1 || s.y < 1 || s.x > static_cast<float>(w - 1) || s.y > static_cast<float>(h - 1))
    return false;
  out = {s.x, s.y};
  auto* ui = scene.GetService<UiEventSystem>();
  return !(ui && ui->IsPointerOverUi(out));
}

void Bot::TapField(const Input& input) {
  GameController* gc = Controller();
  const Vector3 origin = gc && gc->ShootLineRenderer ? gc->ShootLineRenderer->GetTransform().Position() : Vector3();
  // The middle of the field first; any open spot does.
  for (float dz : {7.0f, 4.0f, 10.0f, 2.0f, 13.0f}) {
    PointerPosition p;
    if (FreeFieldPoint(input, origin + Vector3(0, 0, dz), p)) {
      queue_.push_back({Step::Down, p});
      queue_.push_back({Step::Up, p});
      phase_ = Phase::WaitBuild;
      return;
    }
  }
  // Something covers the field for now; the watchdog ends a run it never leaves.
}

bool Bot::Click(const char* element, const Input& input) {
  GameObject* g = engine_.GetScene().Find(element);
  return g && Click(*g, input);
}

bool Bot::Click(GameObject& g, const Input& input) {
  Rect r = ScreenRect(g, input.ScreenWidth(), input.ScreenHeight());
  if (r.width <= 0 || r.height <= 0) return false;
  const PointerPosition p{r.x + r.width / 2, r.y + r.height / 2};
  queue_.push_back({Step::Down, p});
  queue_.push_back({Step::Up, p});
  return true;
}

// --- The volley -------------------------------------------------------------------------

void Bot::WatchVolley(GameController& gc) {
  if (!levelOver_ && Active(gc.GameEndMenu)) {
    NoteLevelEnd(gc);
    // A loss destroys the balls in flight: this volley never completes. After a clear
    // the called-back balls still come home and end it as usual.
    if (level_.outcome != BotLevelResult::Outcome::Clear) return;
    phase_ = Phase::Volley;
  }
  if (!gc.WaitForBalls) {
    EndVolley(gc);
    return;
  }
  if (levelOver_) {
    if (ticks_ - volleyStartTick_ > 2 * VolleyTickBound()) {
      Problem("the called-back balls of a cleared level never all came home");
      phase_ = Phase::LevelEnded;
    }
    return;
  }
  if (ticks_ - volleyStartTick_ > VolleyTickBound() && !gc.TakeAllBallClicked) {
    ++level_.recalls;
    if (!Click(kRecallButton, engine_.GetScene().GetInput())) gc.TakeAllBalls();
  }
}

long Bot::RemainingDamage(const GameController& gc) {
  long sum = 0;
  for (const ObjectRef<Brick>& r : gc.RemainingBricks)
    if (const Brick* b = r.Get()) sum += std::max(0, b->Properties.Damage) + 1;
  return sum;
}

void Bot::EndVolley(GameController& gc) {
  ++level_.volleys;
  volleySeen_ = false;
  if (RemainingDamage(gc) < lastDamage_)
    failedAims_.clear();  // the grid has changed: every shot is worth a look again
  else
    failedAims_.push_back(lastAimDegrees_);
  if (options_.check) CheckAfterVolley(gc);
  phase_ = levelOver_ ? Phase::LevelEnded : Phase::Aim;
}

// --- Level ends -------------------------------------------------------------------------

void Bot::NoteLevelEnd(GameController& gc) {
  level_.outcome = gc.LastEnd().outcome == LevelOutcome::Clear ? BotLevelResult::Outcome::Clear
                                                                 : BotLevelResult::Outcome::Lose;
  level_.ticks = ticks_ - levelStartTick_;
  levelOver_ = true;
  phase_ = Phase::LevelEnded;
  // A volley the level ended in counts, whether or not it came home.
  if (volleySeen_ && level_.outcome != BotLevelResult::Outcome::Clear) ++level_.volleys;
}

void Bot::LeaveLevel(GameController& gc) {
  // Let the panel show and a loss burst run its course before pressing on.
  if (phaseTicks_ < kEndPanelTicks) return;
  if (level_.outcome == BotLevelResult::Outcome::Lose && phaseTicks_ < kLossBurstTicks &&
      !engine_.GetScene().FindObjectsOfType<Brick>().empty())
    return;
  if (level_.ticks == 0) level_.ticks = ticks_ - levelStartTick_;

  results_.push_back(level_);
  std::ostringstream line;
  line << "bot: stage " << level_.stage + 1 << " \"" << level_.stageName << "\" level " << level_.level + 1 << ": "
       << OutcomeName(level_.outcome) << ", " << level_.volleys << " volleys";
  if (level_.recalls) line << " (" << level_.recalls << " recalled)";
  line << ", " << level_.ticks << " ticks";
  Print(line.str());

  // A stuck level (one that cannot be won) is not tried again.
  bool moveOn = level_.outcome != BotLevelResult::Outcome::Lose;
  if (!moveOn && ++attempts_ >= options_.attemptsPerLevel) {
    Print("bot: giving up stage " + std::to_string(level_.stage + 1) + " level " + std::to_string(level_.level + 1) +
          " after " + std::to_string(attempts_) + " attempts");
    moveOn = true;
  }
  if (moveOn) {
    attempts_ = 0;
    ++levelsDone_;
    const long budget = options_.levels > 0 ? options_.levels : LevelCount(gc);
    if (levelsDone_ >= budget) {
      phase_ = Phase::Done;
      return;
    }
  }

  const Input& input = engine_.GetScene().GetInput();
  const bool panel = Active(gc.GameEndMenu);
  const bool lastOfAll = gc.CurrentStage == static_cast<int>(gc.Stages.size()) - 1 &&
                         gc.CurrentLevel == static_cast<int>(gc.Stages.back().Levels.size()) - 1;
  if (!moveOn) {
    if (!panel || !Click(kRetryButton, input)) gc.Restart(true);
  } else if (lastOfAll) {
    gc.PlayLevel(0, 0, true);  // round again from the first level
  } else if (!panel || !Active(gc.NextLevelBtn) || !Click(kNextButton, input)) {
    gc.NextLevel();  // given up on a level whose successor is still locked
  }
  // The controls act on the frames of the queued press and release; the next level starts
  // being watched once they have run.
  BeginLevel(gc);
  level_.stage = -1;  // filled in when the level is prepared
}

// --- Summary ----------------------------------------------------------------------------

std::string Bot::SummaryLine(double wallSeconds) const {
  int cleared = 0, lost = 0, stuck = 0, volleys = 0, recalls = 0;
  for (const BotLevelResult& r : results_) {
    cleared += r.outcome == BotLevelResult::Outcome::Clear;
    lost += r.outcome == BotLevelResult::Outcome::Lose;
    stuck += r.outcome == BotLevelResult::Outcome::Stuck;
    volleys += r.volleys;
    recalls += r.recalls;
  }
  const double gameSeconds = static_cast<double>(ticks_) * kTickSeconds;
  char buf[400];
  std::snprintf(buf, sizeof buf,
                "bot: %zu levels played: %d clear, %d lose, %d stuck; %d volleys (%d recalled); %d notices "
                "closed; %ld ticks (%.1f s of game time)",
                results_.size(), cleared, lost, stuck, volleys, recalls, notices_, ticks_, gameSeconds);
  std::string s = buf;
  if (wallSeconds > 0) {
    std::snprintf(buf, sizeof buf, " in %.2f s, %.1f game seconds per second", wallSeconds, gameSeconds / wallSeconds);
    s += buf;
  }
  s += problems_.empty() ? "; checks held" : "; " + std::to_string(problems_.size()) + " problem(s)";
  return s;
}

int RunBotHeadless(Engine& engine, const BotOptions& options, int width, int height) {
  engine.GetScene().GetInput().SetScreenSize(width, height);
  Bot bot(engine, options);
  engine.SetInputFeeder(&bot);
  const auto start = std::chrono::steady_clock::now();
  while (!bot.Done() && !engine.QuitRequested()) engine.Tick(false);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  engine.SetInputFeeder(nullptr);
  std::ostream& out = options.out ? *options.out : std::cout;
  out << bot.SummaryLine(wall) << '\n';
  return bot.ExitCode();
}

}  // namespace bv
