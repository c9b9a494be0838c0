#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "scene_fixture.h"

namespace bv {
namespace {

TEST(Event, SceneBoundListenersRunFirstThenRunTimeOnesInOrderAdded) {
  Scene scene;
  test::Recorder& target = scene.CreateObject("t").AddComponent<test::Recorder>();
  std::vector<std::string> order;
  Event<int> e;
  e.AddListener([&](int v) { order.push_back("rt1:" + std::to_string(v)); });
  e.Bind(&target, [&](test::Recorder&, int v) { order.push_back("bound:" + std::to_string(v)); });
  e.AddListener([&](int v) { order.push_back("rt2:" + std::to_string(v)); });
  e.Invoke(3);
  EXPECT_EQ(order, (std::vector<std::string>{"bound:3", "rt1:3", "rt2:3"}));

  order.clear();
  e.RemoveAllListeners();
  e.Invoke(4);
  EXPECT_EQ(order, (std::vector<std::string>{"bound:4"})) << "scene-bound listeners stay";

  // A bound listener whose target is gone is skipped.
  scene.Destroy(&target.GetGameObject());
  // Destroy leaves the removal to this flush, so the target is gone only after it.
  scene.FlushDestroys();
  order.clear();
  e.Invoke(5);
  EXPECT_TRUE(order.empty());
}

TEST(Event, InvokeWalksASnapshotSoListenersMayChangeTheEvent) {
  Event<> e;
  int first = 0, added = 0;
  e.AddListener([&] {
    ++first;
    e.RemoveAllListeners();
    e.AddListener([&] { ++added; });
  });
  e.AddListener([&] { ++first; });  // removed by the first, but still in this invoke's snapshot
  e.Invoke();
  EXPECT_EQ(first, 2);
  EXPECT_EQ(added, 0);
  e.Invoke();
  EXPECT_EQ(added, 1);
  EXPECT_EQ(first, 2);
}

// Copies of a component copy its events: each copy's listeners are its own from then on.
TEST(Event, ACopyAndItsOriginalChangeApart) {
  Event<> e;
  int a = 0, b = 0;
  ListenerId id = e.AddListener([&] { ++a; });
  Event<> copy = e;
  copy.AddListener([&] { ++b; });
  e.RemoveListener(id);
  e.Invoke();
  EXPECT_EQ(a + b, 0);
  copy.Invoke();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(e.ListenerCount(), 0u);
  EXPECT_EQ(copy.ListenerCount(), 2u);
}

}  // namespace
}  // namespace bv
