/*
 * Drives coroutine routines and delayed calls through a scene frame by frame and checks on which
 * frame each step happens. A routine's first step runs inside StartRoutine; later steps run from
 * Tick, which calls the scene's steps in a fixed order at 1/60 s per frame. The tests also cover
 * what ends a routine early: its handle, its owner being hidden or destroyed, or a check of its
 * own after a wait. Delayed calls, by name or by member pointer, follow the same clock and are
 * dropped with their owner.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/versioned_list.h"
#include "scene_fixture.h"

namespace bv {
namespace {
using test::Recorder;
using test::Tick;

class Runner : public Cloneable<Runner, Behaviour> {};

class RoutineTest : public ::testing::Test {
 protected:
  // Must be declared before runner, whose initialiser uses it; members are built in the order they
  // are declared.
  Scene scene;
  Runner& runner = scene.CreateObject("runner").AddComponent<Runner>();
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Tick(scene);
  }
  uint64_t Frame() const { return scene.GetTime().frame; }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndEachWaitResumesOnItsFrame) {
  std::vector<uint64_t> at;
  // The lambda is kept in a named variable because a coroutine reaches its captures through the
  // lambda object. Starting a temporary lambda would leave them dangling at the first resume.
  auto body = [&]() -> Routine {
    at.push_back(Frame());
    co_await NextFrame();
    at.push_back(Frame());
    co_await WaitSeconds(0.1f);  // six ticks of 1/60 s
    at.push_back(Frame());
    co_await WaitSeconds(0.0001f);  // a tiny wait still means the next frame
    at.push_back(Frame());
  };
  Tick(scene);  // frame 1
  runner.StartRoutine(body());
  ASSERT_EQ(at, (std::vector<uint64_t>{1}));
  Run(20);
  // Started on frame 1, resumed on 2 by NextFrame, on 2 + 6 = 8 after 0.1 s, and on 9 after the
  // tiny wait.
  EXPECT_EQ(at, (std::vector<uint64_t>{1, 2, 8, 9}));
}

TEST_F(RoutineTest, ConditionWaitsGoOnAtOnceWhenTheyAlreadyHold) {
  bool flag = true;
  int stage = 0;
  auto body = [&]() -> Routine {
    // The flag is already true, so this wait does not suspend and stage reaches 1 before
    // StartRoutine returns. The second wait finds it false and holds until a tick sees it true.
    co_await WaitUntil([&] { return flag; });
    stage = 1;
    flag = false;
    co_await WaitUntil([&] { return flag; });
    stage = 2;
  };
  runner.StartRoutine(body());
  EXPECT_EQ(stage, 1);
  Run(3);
  EXPECT_EQ(stage, 1);
  flag = true;
  Tick(scene);
  EXPECT_EQ(stage, 2);
}

TEST_F(RoutineTest, EndOfFrameWaitsResumeAfterTheFramesOtherSteps) {
  std::vector<std::string> order;
  auto body = [&]() -> Routine {
    order.push_back("start");
    co_await EndOfFrame();
    order.push_back("end-of-frame");
  };
  // The steps are called one by one, not through Tick, so that a marker can be written between
  // RunRoutines and RunEndOfFrame.
  scene.BeginFrame();
  runner.StartRoutine(body());
  scene.RunUpdates();
  scene.RunRoutines();
  order.push_back("routines");
  scene.FlushDestroys();
  scene.RunEndOfFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"start", "routines", "end-of-frame"}));
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheOwnerStopsItsRoutines) {
  int ticks = 0;
  auto forever = [&]() -> Routine {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  };
  RoutineHandle h = runner.StartRoutine(forever());
  Run(3);
  // One step inside StartRoutine and one in each of the three frames.
  EXPECT_EQ(ticks, 4);
  runner.GetGameObject().SetActive(false);
  EXPECT_FALSE(runner.IsRoutineRunning(h));
  runner.GetGameObject().SetActive(true);
  Run(3);
  EXPECT_EQ(ticks, 4) << "reactivation does not resume a stopped routine";

  h = runner.StartRoutine(forever());
  // Destroy takes effect when the frame's destroys are flushed, so the count is read after a full
  // Tick.
  scene.Destroy(&runner.GetGameObject());
  Tick(scene);
  EXPECT_EQ(scene.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StoppingByHandleIsHarmlessOnceFinished) {
  int after = 0;
  auto body = [&]() -> Routine {
    co_await NextFrame();
    ++after;
  };
  RoutineHandle h = runner.StartRoutine(body());
  runner.StopRoutine(h);
  Run(2);
  EXPECT_EQ(after, 0);
  h = runner.StartRoutine(body());
  Run(2);
  EXPECT_EQ(after, 1);
  runner.StopRoutine(h);
  // A default handle names no routine, and stopping it does nothing.
  runner.StopRoutine(RoutineHandle{});
  EXPECT_EQ(scene.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
  bool reachedAfter = false;
  auto body = [&]() -> Routine {
    // This runs while StartRoutine is still on the stack. The body carries on to its next
    // co_await, and from there it is not resumed.
    runner.GetGameObject().SetActive(false);
    co_await EndOfFrame();
    reachedAfter = true;
  };
  runner.StartRoutine(body());
  Run(2);
  EXPECT_FALSE(reachedAfter);
  EXPECT_EQ(scene.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, AWalkStopsWhenItsListChanges) {
  VersionedList<int> balls;
  for (int i = 0; i < 5; ++i) balls.Add(i);
  std::vector<int> fired;
  auto volley = [&]() -> Routine {
    auto version = balls.GetVersion();
    for (size_t i = 0; i < balls.Count(); ++i) {
      fired.push_back(balls[i]);
      co_await NextFrame();
      // The check comes right after the wait, before the index is used again, because the list can
      // change only while the routine is suspended.
      if (balls.ChangedSince(version)) co_return;
    }
  };
  runner.StartRoutine(volley());
  Tick(scene);
  balls.Clear();
  balls.Add(9);
  Run(5);
  // 0 is fired inside StartRoutine and 1 in the single Tick; the list then changes, and the next
  // resume ends the walk.
  EXPECT_EQ(fired, (std::vector<int>{0, 1}));
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedWithAMessage) {
  runner.GetGameObject().SetActive(false);
  ClearEngineLines();
  SetLogEcho(false);
  auto body = []() -> Routine { co_return; };
  EXPECT_FALSE(runner.StartRoutine(body()).IsSet());
  SetLogEcho(true);
  ASSERT_EQ(EngineLines().size(), 1u);
  EXPECT_NE(EngineLines()[0].find("inactive"), std::string::npos);
}

TEST_F(RoutineTest, DelayedCallsByNameRunOnceAfterTheirDelay) {
  std::vector<std::string> journal;
  Recorder& r = scene.CreateObject("rec").AddComponent<Recorder>();
  r.journal = &journal;
  Tick(scene);
  journal.clear();
  uint64_t from = Frame();
  r.Invoke("Ping", 0.1f);
  uint64_t pingedAt = 0;
  for (int i = 0; i < 20; ++i) {
    Tick(scene);
    if (!pingedAt && std::find(journal.begin(), journal.end(), "r:Ping") != journal.end()) pingedAt = Frame();
  }
  EXPECT_EQ(pingedAt - from, 6u);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r:Ping"), 1);

  // Unknown names say what to do; a destroyed owner drops its calls.
  ClearEngineLines();
  SetLogEcho(false);
  // Recorder's CallMethod returns false for this name. With no delay the call is tried in the next
  // tick, which leaves one engine line.
  r.Invoke("Nope", 0);
  Tick(scene);
  SetLogEcho(true);
  ASSERT_EQ(EngineLines().size(), 1u);
  EXPECT_NE(EngineLines()[0].find("CallMethod"), std::string::npos);
  // 0.05 s is three ticks, but the owner goes at the end of the first, so the call never comes
  // due.
  r.Invoke("Ping", 0.05f);
  scene.Destroy(&r.GetGameObject());
  journal.clear();
  Run(10);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r:Ping"), 0);
}

// Counts its pings in a journal that outlives it.
class Pinger : public Cloneable<Pinger, Behaviour> {
 public:
  // Must be set before a ping comes due, as Ping writes through it without a null check.
  std::vector<uint64_t>* pings = nullptr;
  void Ping() { pings->push_back(GetTime().frame); }
};

TEST_F(RoutineTest, TypedDelayedCallsRunOnceAfterTheirDelayUnlessTheOwnerGoesFirst) {
  std::vector<uint64_t> pings;
  Pinger& p = scene.CreateObject("pinger").AddComponent<Pinger>();
  p.pings = &pings;
  Tick(scene);
  const uint64_t from = Frame();
  p.Invoke(&Pinger::Ping, 0.1f);
  Run(20);
  EXPECT_EQ(pings, (std::vector<uint64_t>{from + 6})) << "six ticks of 1/60 s, once";

  pings.clear();
  p.Invoke(&Pinger::Ping, 0.05f);
  // Cancelled before any tick, so p adds nothing; the second pinger tests the other way out, an
  // owner destroyed before its call is due.
  p.CancelInvokes();
  Pinger& gone = scene.CreateObject("gone").AddComponent<Pinger>();
  gone.pings = &pings;
  gone.Invoke(&Pinger::Ping, 0.05f);
  scene.Destroy(&gone.GetGameObject());
  Run(10);
  EXPECT_TRUE(pings.empty());
}

}  // namespace
}  // namespace bv
