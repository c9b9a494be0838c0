/*
 * Tests that a toggle's state, its change event and its checkmark object stay in step. SetUp
 * builds a toggle with a checkmark child and records the notified states in raised. The tests
 * switch it by calls and by clicks, or activate a parent that was inactive.
 */
#include "engine/ui/toggle.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace bv {
namespace {

class ToggleTest : public test::UiTest {
 protected:
  Toggle* toggle = nullptr;
  GameObject* mark = nullptr;
  std::vector<bool> raised;
  void SetUp() override {
    GameObject& g = Box("toggle", {0, 0, 100, 100});
    mark = &Box("checkmark", {10, 10, 80, 80}, &g);
    mark->GetComponent<UiImage>()->raycastTarget = false;
    toggle = &g.AddComponent<Toggle>();
    toggle->checkmark = mark;
    toggle->onValueChanged.AddListener([this](bool on) { raised.push_back(on); });
  }
};

TEST_F(ToggleTest, SetIsOnRaisesTheEventOnlyWhenTheValueChanges) {
  struct Step {
    bool value;
    bool notify;
  };
  // The toggle starts off, so step one changes nothing. Step two raises true, step three repeats
  // it, step four turns it off silently, step five finds it already off and step six raises true
  // again.
  const Step steps[] = {{false, true}, {true, true}, {true, true}, {false, false}, {false, true}, {true, true}};
  for (const Step& s : steps) {
    if (s.notify)
      toggle->SetIsOn(s.value);
    else
      toggle->SetIsOnWithoutNotify(s.value);
    EXPECT_EQ(toggle->IsOn(), s.value);
    EXPECT_EQ(mark->ActiveSelf(), s.value) << "the checkmark follows the state, notified or not";
  }
  EXPECT_EQ(raised, (std::vector<bool>{true, true}));
}

TEST_F(ToggleTest, AClickFlipsTheToggle) {
  Click(50, 50);
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_TRUE(mark->ActiveSelf());
  Click(50, 50);
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_EQ(raised, (std::vector<bool>{true, false}));
}

TEST_F(ToggleTest, ACheckmarkAuthoredShownIsHiddenWhenAnOffToggleIsEnabled) {
  GameObject& panel = scene.CreateObject("panel", &canvas->GetTransform());
  // Built under an inactive panel, the toggle is not enabled yet, so mark2 can stay shown until
  // the panel is activated.
  panel.SetActive(false);
  GameObject& g = Box("toggle2", {0, 0, 100, 100}, &panel);
  GameObject& mark2 = Box("mark2", {0, 0, 10, 10}, &g);
  Toggle& t = g.AddComponent<Toggle>();
  t.checkmark = &mark2;  // authored active while the toggle is off
  panel.SetActive(true);
  EXPECT_FALSE(mark2.ActiveSelf());
  EXPECT_FALSE(mark2.ActiveInHierarchy());
}

}  // namespace
}  // namespace bv
