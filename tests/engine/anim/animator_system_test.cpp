// The animator system keeps its own list of animators rather than searching the scene each
// tick; these cases are where such a list goes wrong: copies, other scenes, destroyed
// animators, and animators enabled in the middle of the walk.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/animator_system.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"

namespace bv {
namespace {

// A one-second slide along x from 0 to 60, so the frame count shows in the position.
void AddSlide(GameObject& g) {
  Animator& a = g.AddComponent<Animator>();
  AnimationClip slide("Slide", 1);
  slide.localPosition.keys = {{0, {0, 0, 0}}, {1, {60, 0, 0}}};
  a.AddState(std::move(slide));
  a.SetDefaultState("Slide");
}

float X(const GameObject& g) { return g.GetTransform().LocalPosition().x; }

class AnimatorSystemList : public ::testing::Test {
 protected:
  void SetUp() override { SetLogEcho(false); }
  void TearDown() override { SetLogEcho(true); }
  void Tick(Scene& scene, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      scene.BeginFrame();
      scene.RunStarts();
      scene.RunUpdates();
      scene.RunRoutines();
      system_.Advance(scene);
      scene.FlushDestroys();
      scene.RunEndOfFrame();
    }
  }
  AnimatorSystem system_;
};

TEST_F(AnimatorSystemList, CopiesOfATemplateAndOfALiveObjectAreAdvanced) {
  Scene scene;
  GameObject& tmpl = scene.CreateTemplate("Panel");
  AddSlide(tmpl);
  GameObject& live = scene.CreateObject("Live");
  AddSlide(live);
  Tick(scene, 3);
  GameObject& fromTemplate = scene.Instantiate(tmpl);
  GameObject& fromLive = scene.Instantiate(live);
  Tick(scene, 6);
  EXPECT_FLOAT_EQ(X(live), 9);
  EXPECT_FLOAT_EQ(X(fromTemplate), 6);
  EXPECT_FLOAT_EQ(X(fromLive), 6) << "a copy plays its own clip from the start";
}

TEST_F(AnimatorSystemList, AdvancesOnlyTheScenePassedAndForgetsDestroyedAnimators) {
  Scene a, b;
  GameObject& inA = a.CreateObject("A");
  AddSlide(inA);
  GameObject& inB = b.CreateObject("B");
  AddSlide(inB);
  GameObject& doomed = a.CreateObject("Doomed");
  AddSlide(doomed);
  Tick(a, 4);
  EXPECT_FLOAT_EQ(X(inA), 4);
  EXPECT_FLOAT_EQ(X(inB), 0) << "another scene's animator waits for its own tick";
  a.Destroy(&doomed);
  Tick(a, 2);  // the destroyed one is gone from the list; nothing reads it
  Tick(b, 1);
  EXPECT_FLOAT_EQ(X(inA), 6);
  EXPECT_FLOAT_EQ(X(inB), 1);
}

// Enables `target` from an animation event: a panel opening another.
class Opener : public Cloneable<Opener> {
 public:
  GameObject* target = nullptr;
  bool CallMethod(std::string_view m) override {
    if (m != "Open") return false;
    target->SetActive(true);
    return true;
  }
};

TEST_F(AnimatorSystemList, AnAnimatorEnabledByAnEventStartsOnTheNextFrame) {
  Scene scene;
  GameObject& later = scene.CreateObject("Later");
  later.SetActive(false);
  AddSlide(later);  // never enabled yet: not in the list until the event opens it
  GameObject& first = scene.CreateObject("First");
  first.AddComponent<Opener>().target = &later;
  Animator& a = first.AddComponent<Animator>();
  AnimationClip open("Open", 0.5f);
  open.events = {{0, "Open"}};
  a.AddState(std::move(open));
  a.SetDefaultState("Open");
  Tick(scene);  // the event fires in this frame's walk
  ASSERT_TRUE(later.ActiveSelf());
  EXPECT_FLOAT_EQ(X(later), 0);
  Tick(scene, 2);
  EXPECT_FLOAT_EQ(X(later), 2);
}

}  // namespace
}  // namespace bv
