// Animator: triggers choose clips, clips move the transform frame by frame at 60 ticks a
// second, and events call operations by name on the animator's own object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_system.h"
#include "engine/core/log.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene.h"

namespace bv {
namespace {

// The defaulted equality compares position exactly. The intro test therefore compares method and
// frame exactly but sends the position through ExpectNear, as interpolated floats may differ in
// the last bits.
struct Call {
  std::string who, method;
  uint64_t frame;
  Vector3 position;  // of the caller's object when called
  bool operator==(const Call&) const = default;
};

// Knows the operations in `methods` and notes each call with the frame and its pose.
class Probe : public Cloneable<Probe, Behaviour> {
 public:
  std::string who = "probe";
  std::vector<std::string> methods;
  // Not owned. It points at the fixture's calls_ and must be set before a known method is called,
  // because CallMethod dereferences it without a check; AddProbe does that.
  std::vector<Call>* calls = nullptr;
  bool deactivateOn = false;  // "OnEndAnim" hides the object, as a panel does

  bool CallMethod(std::string_view m) override {
    // Returning false says this component does not know the operation. When no component on the
    // object takes an event, as with "Nobody" below, the engine log gets a line.
    if (std::find(methods.begin(), methods.end(), m) == methods.end()) return false;
    // Noted before the object may be hidden below, so the record shows the pose the event was
    // fired with.
    calls->push_back({who, std::string(m), GetTime().frame, GetTransform().LocalPosition()});
    if (deactivateOn && m == "OnEndAnim") GetGameObject().SetActive(false);
    return true;
  }
};

class Animators : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogEcho(false);
    // Some tests count the engine's log lines exactly, so lines left by an earlier test have to go
    // first.
    ClearEngineLines();
  }
  void TearDown() override { SetLogEcho(true); }

  // The tick's steps with the animation slot between routines and destroys.
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      scene_.BeginFrame();
      scene_.RunStarts();
      scene_.RunUpdates();
      scene_.RunRoutines();
      // Animators advance after updates and routines, and before destroyed objects are flushed. A
      // trigger set between two Tick calls is taken by the first Advance of the next one.
      system_.Advance(scene_);
      scene_.FlushDestroys();
      scene_.RunEndOfFrame();
    }
  }

  // Probes on one object are called in the order they were added here, which the order of calls_
  // in the tests relies on.
  Probe& AddProbe(GameObject& g, std::string who, std::vector<std::string> methods) {
    auto& p = g.AddComponent<Probe>();
    p.who = std::move(who);
    p.methods = std::move(methods);
    p.calls = &calls_;
    return p;
  }

  // The camera with its intro: from A to B over one second.
  Animator& Camera() {
    GameObject& cam = scene_.CreateObject("Main Camera");
    AddProbe(cam, "controller", {"SetCameraNotReady", "SetCameraReady", "EndAnim", "Half"});
    auto& anim = cam.AddComponent<Animator>();
    AnimationClip intro("Intro", 1);
    intro.localPosition.keys = {{0, kA}, {1, kB}};
    // Deliberately not in time order: the calls are expected at 0, 0.5 and 1 s. The two events at
    // 1 s keep the order in which they stand here.
    intro.events = {{1, "SetCameraReady"}, {1, "EndAnim"}, {0, "SetCameraNotReady"}, {0.5f, "Half"}};
    anim.AddState(std::move(intro));
    anim.BindTrigger("Start", "Intro");
    return anim;
  }

  static constexpr Vector3 kA{0, 20, -10};
  static constexpr Vector3 kB{0, 12, -4};
  Scene scene_;
  AnimatorSystem system_;
  std::vector<Call> calls_;
};

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(Animators, IntroMovesTheCameraAndCallsEachEventOnceOnItsFrame) {
  Animator& anim = Camera();
  Tick(2);  // frames 1-2: nothing set, nothing moves
  Transform& t = anim.GetTransform();
  EXPECT_EQ(t.LocalPosition(), Vector3::Zero());

  anim.SetTrigger("Start");  // taken in frame 3, the clip's first frame
  Tick(1);
  // The first frame already moves the clip one tick on, so the pose is that of 1/60 s and not of
  // kA: y is 20 - 8/60, about 19.87.
  ExpectNear(t.LocalPosition(), Lerp(kA, kB, 1.0f / 60));
  Tick(29);  // frame 32 = the clip's 30th frame: 0.5 s
  ExpectNear(t.LocalPosition(), Lerp(kA, kB, 0.5f));
  Tick(30);  // frame 62: 1 s
  // Exact equality, unlike the checks before it: at its end the clip must give the last key
  // itself, not a value interpolated close to it.
  EXPECT_EQ(t.LocalPosition(), kB);
  Tick(60);
  EXPECT_EQ(t.LocalPosition(), kB) << "a finished clip holds its last pose";
  EXPECT_TRUE(anim.IsFinished());

  // Events see the pose of the frame that fires them. The event at time 0 fires on frame 3, when
  // the camera already stands at 1/60 of the way. Frame 2 + 30 = 32 is 0.5 s and frame 2 + 60 = 62
  // is 1 s.
  const std::vector<Call> expected = {
      {"controller", "SetCameraNotReady", 3, Lerp(kA, kB, 1.0f / 60)},
      {"controller", "Half", 32, Lerp(kA, kB, 0.5f)},
      {"controller", "SetCameraReady", 62, kB},
      {"controller", "EndAnim", 62, kB},  // same time: the authored order
  };
  // An assertion that ends the test, since the loop below indexes calls_ by the expected size.
  ASSERT_EQ(calls_.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].method);
    EXPECT_EQ(calls_[i].method, expected[i].method);
    EXPECT_EQ(calls_[i].frame, expected[i].frame);
    ExpectNear(calls_[i].position, expected[i].position);
  }
  // An event that no component took would have left a line here.
  EXPECT_TRUE(EngineLines().empty());
}

TEST_F(Animators, ATriggerIsTakenOnceAndConsumed) {
  Animator& anim = Camera();
  Tick();
  anim.SetTrigger("Start");
  // Setting a trigger that is already set does not queue a second play.
  anim.SetTrigger("Start");
  EXPECT_TRUE(anim.IsTriggerSet("Start"));
  Tick();
  EXPECT_FALSE(anim.IsTriggerSet("Start"));
  // Twice the clip's length, so a queued second play would have had time to add four more calls.
  Tick(120);
  EXPECT_EQ(calls_.size(), 4u) << "one play of the intro, not two";

  calls_.clear();
  anim.SetTrigger("Start");
  // Withdrawn before any tick could take it, so the camera stays at kB from the first play.
  anim.ResetTrigger("Start");
  Tick(120);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(anim.GetTransform().LocalPosition(), kB);

  // Set again while playing: the clip starts over from its beginning.
  anim.SetTrigger("Start");
  Tick(30);
  // After 30 ticks the clip is at 0.5 s. Had the trigger been ignored, the next pose would be that
  // of 31/60 s instead of 1/60 s.
  anim.SetTrigger("Start");
  Tick();
  ExpectNear(anim.GetTransform().LocalPosition(), Lerp(kA, kB, 1.0f / 60));
  // One call from the play that was cut short and one from the restart; calls_ was cleared after
  // the first full play.
  EXPECT_EQ(std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.method == "SetCameraNotReady"; }), 2);
}

TEST_F(Animators, EventsReachEveryComponentOfTheAnimatorsObjectOnly) {
  GameObject& panel = scene_.CreateObject("panel");
  AddProbe(panel, "menu", {"OnEndAnim"});
  AddProbe(panel, "player", {"OnEndAnim", "Play"});
  GameObject& other = scene_.CreateObject("other");
  AddProbe(other, "elsewhere", {"OnEndAnim", "Play"});
  auto& anim = panel.AddComponent<Animator>();
  AnimationClip show("Show", 0.1f);
  // The clip lasts 6 ticks, so each Tick(10) below plays it to its end. "Nobody" is known to no
  // probe.
  show.events = {{0, "Play"}, {0.1f, "OnEndAnim"}, {0.1f, "Nobody"}};
  anim.AddState(std::move(show));
  anim.BindTrigger("Show", "Show");
  anim.SetTrigger("Show");
  Tick(10);
  // The finished clip is still the current state; its trigger must start it again all the same.
  anim.SetTrigger("Show");
  Tick(10);

  std::vector<std::string> seen;
  // Joining the probe's name to the method makes the order of components visible: "menu" was added
  // first and hears OnEndAnim first. "elsewhere" knows both operations but sits on another object.
  for (const Call& c : calls_) seen.push_back(c.who + "." + c.method);
  const std::vector<std::string> once = {"player.Play", "menu.OnEndAnim", "player.OnEndAnim"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(seen, twice);
  ASSERT_EQ(EngineLines().size(), 1u) << "one line for the unknown event, not one per firing";
  EXPECT_NE(EngineLines()[0].find("Nobody"), std::string::npos);
}

TEST_F(Animators, AFinishedClipHoldsItsPoseAndLetsOthersMoveTheTransform) {
  GameObject& g = scene_.CreateObject("door");
  auto& anim = g.AddComponent<Animator>();
  AnimationClip open("Open", 0.4f);
  open.localRotation.keys = {{0, Quaternion::Identity()}, {0.4f, Quaternion::Euler(0, 90, 0)}};
  // Smoothstep is t * t * (3 - 2t). At t = 0.25 that is 0.0625 * 2.5 = 0.15625, about 14 of the 90
  // degrees, where linear keys would give 22.5.
  open.localRotation.interpolation = Interpolation::Smooth;
  anim.AddState(std::move(open));
  anim.SetDefaultState("Open");
  Tick(6);  // 0.1 s, a quarter: smoothstep(0.25) = 0.15625 of the turn
  EXPECT_NEAR(Angle(g.GetTransform().LocalRotation(), Quaternion::Identity()), 90 * 0.15625f, 0.05f);
  // 6 + 18 = 24 ticks, exactly the clip's 0.4 s.
  Tick(18);
  EXPECT_TRUE(anim.IsFinished());
  EXPECT_LT(Angle(g.GetTransform().LocalRotation(), Quaternion::Euler(0, 90, 0)), 1e-3f);
  EXPECT_EQ(g.GetTransform().LocalPosition(), Vector3::Zero()) << "no position track: position untouched";

  // Holding the pose means no longer writing it. If the finished clip wrote its last key on each
  // tick, this turn would be undone on the next one.
  g.GetTransform().SetLocalRotation(Quaternion::Euler(0, 45, 0));  // e.g. a shake
  Tick(5);
  EXPECT_LT(Angle(g.GetTransform().LocalRotation(), Quaternion::Euler(0, 45, 0)), 1e-3f);
  EXPECT_EQ(anim.CurrentState(), "Open");
}

TEST_F(Animators, LoopingClipsFireTheirEventsEveryCycle) {
  GameObject& g = scene_.CreateObject("blinker");
  AddProbe(g, "light", {"Start", "Blink"});
  auto& anim = g.AddComponent<Animator>();
  AnimationClip blink("Blink", 0.5f, true);
  blink.localPosition.keys = {{0, Vector3::Zero()}, {0.5f, Vector3::Up()}};
  blink.events = {{0, "Start"}, {0.25f, "Blink"}};
  anim.AddState(std::move(blink));
  anim.SetDefaultState("Blink");
  // The first Start comes on frame 1, as the first advance covers time 0. After that the clip
  // wraps every 30 ticks, and the frame that reaches 0.5 s is the one that fires Start again: 30,
  // 60, 90.
  Tick(91);  // 1.5 s plus a frame

  std::vector<std::pair<std::string, uint64_t>> seen;
  for (const Call& c : calls_) seen.emplace_back(c.method, c.frame);
  const std::vector<std::pair<std::string, uint64_t>> expected = {
      {"Start", 1}, {"Blink", 15}, {"Start", 30}, {"Blink", 45}, {"Start", 60}, {"Blink", 75}, {"Start", 90}};
  EXPECT_EQ(seen, expected);
  // Tick 91 is one tick into the fourth cycle, so the height is (1/60) / 0.5 = 1/30.
  ExpectNear(g.GetTransform().LocalPosition(), Vector3::Up() * (1.0f / 60 / 0.5f));
}

TEST_F(Animators, ADefaultStatePlaysEachTimeTheObjectIsActivated) {
  GameObject& tpl = scene_.CreateTemplate("toast");
  auto& anim = tpl.AddComponent<Animator>();
  AnimationClip appear("Appear", 0.5f);
  appear.localPosition.keys = {{0, Vector3::Zero()}, {0.5f, Vector3::Forward()}};
  appear.events = {{0.5f, "OnEndAnim"}};
  anim.AddState(std::move(appear));
  anim.SetDefaultState("Appear");
  GameObject& toast = scene_.Instantiate(tpl);
  // Added to this copy alone, so calls_ holds nothing from `other`, whose clip fires the same
  // event.
  Probe& probe = AddProbe(toast, "toast", {"OnEndAnim"});
  probe.deactivateOn = true;
  GameObject& other = scene_.Instantiate(tpl);
  Tick(30);
  EXPECT_FALSE(toast.ActiveSelf()) << "its clip's end hid it";
  EXPECT_EQ(other.GetTransform().LocalPosition(), Vector3::Forward()) << "a copy animates its own transform";

  // Activation starts the default state from time 0. The clip needs 30 ticks again, so the object
  // is still shown after 29 and hidden on frame 60.
  toast.SetActive(true);
  Tick(29);
  EXPECT_TRUE(toast.ActiveSelf());
  Tick();
  EXPECT_FALSE(toast.ActiveSelf());
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].frame, 30u);
  EXPECT_EQ(calls_[1].frame, 60u);
}

TEST_F(Animators, UnboundTriggersAndDisabledAnimatorsDoNothing) {
  Animator& anim = Camera();
  anim.SetTrigger("Jump");
  // A trigger with no clip bound to it is not stored; it leaves one line in the engine log
  // instead.
  EXPECT_FALSE(anim.IsTriggerSet("Jump"));
  EXPECT_EQ(EngineLines().size(), 1u);

  anim.SetEnabled(false);
  anim.SetTrigger("Start");
  Tick(10);
  EXPECT_TRUE(calls_.empty());
  anim.SetEnabled(true);  // enabling again starts over: the pending trigger is dropped
  Tick(10);
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
}  // namespace bv
