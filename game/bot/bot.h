#pragma once
// The bot: plays the game by itself through the same input a player gives, one level after
// another, so whole runs can be soaked, timed and replayed without a person at the mouse.
//
// Each level runs through: tap the field once the intro lets it (away from the interface)
// -> wait for the grid -> aim and fire, volley after volley -> the end panel -> Next, or
// Retry after a loss. Aims are chosen by looking ahead with the physics ray casts from the
// aim origin: candidate directions are traced for a few bounces, as wide as a ball, and
// scored by the bricks they meet, favouring low counters and bricks near the end line; a
// shot that wore nothing down is not tried again until the grid changes. Notices over the
// field (the privacy notice, an interstitial advert) are closed; a rewarded video is
// watched to its end.
//
// A volley that runs three times longer than it should (firing time plus two crossings of
// the field at ball speed; BotOptions::recallAfter) is recalled with the Recall button. A
// level lost three times in a row is given up: the bot moves on through Next when the end
// panel offers it, else through NextLevel(). A level still not over after 150 volleys is
// stuck (it cannot be won) and is left the same way, as a problem. After the last level of
// the last stage the bot starts over at the first, so a budget of levels larger than the
// catalogue plays it several times.
//
// With a skill other than Perfect, the bot plays like a person instead (see PlayerModel): no
// look-ahead, only the guide line the game draws while aiming, a hand that errs by a few
// degrees, and now and then a plain shot at the lowest brick. Its chance comes from a seeded
// generator of its own, so a run is the same for the same seed, screen and catalogue.
//
// With checks on, the bot tests the game's bookkeeping as it plays: every ball of a volley
// reports its return exactly once, ArrivedBallCount never exceeds BallStartCount, the
// controller's brick lists hold each live brick once and no other, and the stored
// "StageData" parses, with one entry per stage that holds at least the progress in play
// (another copy of the game on the same data folder may have stored more). A broken rule is
// reported and fails the run.
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/core/vector3.h"
#include "engine/input/input.h"
#include "engine/physics/raycast.h"

namespace bv {

class Ball;
class Brick;
class GameController;

// Aim candidates, for the bot and the player model alike: every 2 degrees between these,
// measured from +x towards +z (forward). Flatter shots only run along the launcher's row
// between the side walls.
inline constexpr float kMinAimDegrees = 10;
inline constexpr float kMaxAimDegrees = 170;
inline constexpr float kAimStepDegrees = 2;

// Who holds the aim: the look-ahead bot, or the player model at one of two skills.
enum class BotSkill { Perfect, Good, Casual };

// How a person aims, as the player model plays it. A person drags the aim and watches the
// guide line: where it first meets something, and the one bounce it draws after that. The
// shot they pick is the one whose line looks best to them; then the hand lets go a little
// off that line.
struct PlayerModel {
  float aimErrorDegrees = 0;   // standard deviation of the hand's error, in degrees
  float lowestBrickShare = 0;  // share of shots aimed plainly at the lowest brick, nothing else weighed
  float bounceWeight = 0;      // how much what the line's bounce leg meets counts against its first hit
  float gapValue = 0;          // a line that slips past every brick to the top of the field
  size_t failuresRemembered = 0;  // the latest shots that wore nothing down, kept away from
  // What a brick the line ends on is worth: 1, plus urgencyWeight by how near it stands to
  // the end line (0 at the top, 1 on the line), plus weakWeight by how few hits it has left.
  float urgencyWeight = 2;
  float weakWeight = 2;
  static PlayerModel For(BotSkill skill);
};

struct BotOptions {
  long levels = -1;         // levels to finish (cleared or given up); -1: every level once
  int attemptsPerLevel = 3; // a level lost this many times in a row is given up
  bool check = true;        // the bookkeeping checks (see above)
  float recallAfter = 3;    // a volley is recalled after this many times its expected time
  bool quitWhenDone = true; // ask the Application to quit once the budget is played
  BotSkill skill = BotSkill::Perfect;
  uint64_t seed = 1;        // the player model's chance; the Perfect bot uses none
  std::ostream* out = nullptr;  // one line per level and the summary; null: stdout
};

struct BotLevelResult {
  int stage = 0, level = 0;  // 0-based
  std::string stageName;
  enum class Outcome { Clear, Lose, Stuck } outcome = Outcome::Lose;
  int volleys = 0;
  int recalls = 0;
  long ticks = 0;  // from the level's preparation to its end panel
};

class Bot final : public InputFeeder {
 public:
  Bot(Engine& engine, BotOptions options);

  // One tick of the bot: decides and writes this frame's input. Called at the start of a
  // tick, after the frame's own input (a window's) has been written.
  void Feed(Input& input) override;

  bool Done() const { return phase_ == Phase::Done; }
  const std::vector<BotLevelResult>& Results() const { return results_; }
  // Broken checks and things the bot could not do, one line each.
  const std::vector<std::string>& Problems() const { return problems_; }
  long Ticks() const { return ticks_; }
  // The run's totals on one line; `wallSeconds` > 0 adds the speed against real time.
  std::string SummaryLine(double wallSeconds) const;
  // 0 when every check held and nothing got stuck, else 1.
  int ExitCode() const { return problems_.empty() ? 0 : 1; }

  // The frames a volley of the current level may run before it is recalled.
  long VolleyTickBound() const;

 private:
  enum class Phase { Begin, WaitTap, WaitBuild, Aim, Firing, Volley, LevelEnded, Done };
  struct Step {
    enum Kind { Down, Up } kind;
    PointerPosition at;
  };

  GameController* Controller() const;
  void Decide(GameController& gc, const Input& input);
  void BeginLevel(GameController& gc);
  void TapField(const Input& input);
  void Aim(GameController& gc, const Input& input);
  void WatchVolley(GameController& gc);
  void EndVolley(GameController& gc);
  void NoteLevelEnd(GameController& gc);
  void LeaveLevel(GameController& gc);
  bool Click(const char* element, const Input& input);
  bool Click(GameObject& element, const Input& input);
  // The ball template's own rule, kept while the template stays the same.
  const Ball* TemplateBall(const GameController& gc) const;
  // Closes a notice or advert over the game; true while one is being dealt with.
  bool HandleNotices(const Input& input);

  // The look-ahead: the aim direction (unit, horizontal) with the best score.
  Vector3 ChooseDirection(GameController& gc) const;
  float ScoreDirection(GameController& gc, Vector3 origin, Vector3 direction) const;
  // The player model: the aim a person would take, with its error.
  Vector3 PersonDirection(GameController& gc);
  float GuideLineScore(GameController& gc, const PlayerModel& model, Vector3 origin, Vector3 direction) const;
  // What meeting `brick` at depth `z` is worth to a shot, weighed as `model` weighs it (the
  // look-ahead bot's weights are PlayerModel's defaults).
  float BrickWorth(GameController& gc, const Brick& brick, float z, const PlayerModel& model) const;
  void SeedForLevel();
  uint64_t NextRandom();
  double Uniform();   // [0, 1)
  double Gaussian();  // mean 0, deviation 1
  std::optional<RaycastHit> SweepBall(Vector3 from, Vector3 dir, float maxDistance, uint32_t mask) const;
  // The hits left in the breakable bricks (a brick at 0 still takes one).
  static long RemainingDamage(const GameController& gc);
  // A screen point whose camera ray gives `direction` from the aim origin, not over the
  // interface; false when none was found.
  bool ScreenPointFor(GameController& gc, const Input& input, Vector3 direction, PointerPosition& out) const;
  bool FreeFieldPoint(const Input& input, Vector3 world, PointerPosition& out) const;

  void CheckEveryTick(GameController& gc);
  void CheckAfterVolley(GameController& gc);
  void Problem(const std::string& what);
  void Print(const std::string& line) const;

  Engine& engine_;
  BotOptions options_;
  Phase phase_ = Phase::Begin;
  std::deque<Step> queue_;
  long ticks_ = 0;
  long phaseTicks_ = 0;  // since the phase last changed; a watchdog for a game that stalls

  // The level being played.
  BotLevelResult level_;
  long levelStartTick_ = 0;
  int attempts_ = 0;  // losses in a row on this level
  long levelsDone_ = 0;
  bool levelOver_ = false;

  // The volley in flight.
  long volleyStartTick_ = 0;
  bool volleySeen_ = false;  // WaitForBalls has been seen since the release
  int volleyBalls_ = 0;      // balls seen in the volley
  float ballRadius_ = 0;
  float lastAimDegrees_ = 90;
  long lastDamage_ = 0;
  std::vector<float> failedAims_;  // shots of this level that wore nothing down
  uint64_t random_ = 0;            // the player model's generator state

  // Looked for at every tick.
  KeptFind videoCountdown_;
  std::vector<KeptFind> dismissButtons_;
  mutable ObjectRef<GameController> controller_;
  mutable ObjectRef<GameObject> ballTemplate_;
  mutable ObjectRef<Ball> templateBall_;

  long videoTicks_ = 0;  // a rewarded video watched so far
  int notices_ = 0;      // notices and adverts closed

  std::vector<BotLevelResult> results_;
  std::vector<std::string> problems_;
};

// The headless bot run: a `width` x `height` screen, ticks as fast as the machine goes until
// the bot is done or the game quits; prints the summary and returns the exit code.
int RunBotHeadless(Engine& engine, const BotOptions& options, int width = 720, int height = 1280);

}  // namespace bv
