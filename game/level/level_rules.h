#pragma once
// The rules of one level, apart from anything shown or heard: the stage catalogue and the
// level played, the state flags of play and the phase they put the level in, the count of a
// volley's returns, and what a clear or a loss does to the progress and leaves to show. The
// level controller plays by them and the presenter shows what they decide; they need no
// scene, so they can be held and tested on their own.
#include <cstdint>
#include <vector>

#include "engine/core/event.h"
#include "game/content/game_stage.h"

namespace bv {

// A level runs through: prepared (Restart) -> building (first tap) -> ready to aim ->
// aiming -> volley -> back to ready ... -> ended (clear or loss) -> prepared again. Paused
// is orthogonal: it holds aiming, the volley and the balls in flight.
enum class LevelPhase { Prepared, Building, Ready, Aiming, Volley, Ended };

enum class LevelOutcome { None, Clear, Lose };

// What a level end came to: read by whatever shows it and by whoever wants the result.
struct LevelEnd {
  LevelOutcome outcome = LevelOutcome::None;
  // The first report of this end. A loss is reported by every brick that crossed the end
  // line; its sound and burst come with the first report only.
  bool first = true;
  // The line under the status.
  enum class Info { None, MaxLevel, StageUnlocked } info = Info::None;
  // The end panel offers the next level.
  bool nextLevelOpen = false;
};

class LevelRules {
 public:
  std::vector<GameStage> Stages;
  int32_t CurrentStage = 0;
  int32_t CurrentLevel = 0;
  bool CameraReady = false;
  // The level controller sets and clears it through Pause and Resume, which hand it down to
  // the balls and the builder.
  bool Paused = false;
  bool WaitForBalls = false;
  bool WaitForBricks = false;
  bool isControlling = false;
  bool CanShootBalls = false;
  bool isPlayerReady = false;
  bool PlayerCanClick = false;
  bool TakeAllBallClicked = false;
  // From a level's end (clear or loss) until the next attempt is prepared: the end panel is
  // what a closed browser goes back to.
  bool LevelEnded = false;
  int32_t BallStartCount = 0;
  int32_t ArrivedBallCount = 0;
  bool isBallHitSomeBricks = false;
  bool brickDestroyed = false;

  // The phase the flags put the level in. A level that ended and is tapped again is building
  // anew, though LevelEnded holds until the next Restart.
  LevelPhase Phase() const;
  // A press now starts aiming (the pointer aside).
  bool CanAim() const;
  // A release now fires the volley.
  bool CanFire() const { return !Paused && Phase() == LevelPhase::Aiming; }

  // One ball of the volley is home; true when it completes the volley and the turn ends.
  bool BallHome() {
    ArrivedBallCount += 1;
    return ArrivedBallCount >= BallStartCount;
  }

  // The level is cleared: the clear of the newest open level opens the next one and the
  // advert-opened levels that now border the open range; the clear of a stage's last level
  // opens the next stage if it was never opened. Changes the progress; ends nothing yet.
  LevelEnd Clear();
  // The level is lost: no progress changes.
  LevelEnd Lose() const;
  // The end takes effect: play stops, and the end is kept as the last one and told.
  void End(const LevelEnd& end);
  // The outcome of the last level end, kept until the next one.
  const LevelEnd& LastEnd() const { return lastEnd_; }

  // Whether the end panel offers the next level without this end opening a stage.
  bool IsNextLevelOpen() const;
  // Absorbs the advert-opened levels that now border the open range of stage StageId.
  void CheckAdsUnlockedLevels(int StageId, int LevelId);

  // A level is prepared for its first tap.
  Event<> onPrepared;
  // The first tap started the level.
  Event<> onStarted;
  // An end begins, before what it does to the bricks and balls.
  Event<LevelOutcome> onEnding;
  // The end has taken effect.
  Event<const LevelEnd&> onEnded;

 private:
  LevelEnd lastEnd_;
};

}  // namespace bv
