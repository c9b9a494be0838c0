/*
 * Checks which UI elements a screen point hits and in what order, and how presses and releases
 * turn into button clicks, tints and listener calls. The raycast tests lay out boxes and query a
 * point directly. The click tests feed pointer events frame by frame and then read counters, which
 * their buttons' listeners raise, and the element the event system holds as pressed. That held
 * press outlives a frame, so the order of events matters both within a frame and across frames.
 */
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace bv {
namespace {

class EventSystemTest : public test::UiTest {};

using Names = std::vector<std::string>;

// Hit order is draw order reversed: a later sibling comes before an earlier one, a child before
// its parent, and a canvas with a higher sortOrder before the rest.
TEST_F(EventSystemTest, RaycastListsElementsUnderThePointTopmostFirst) {
  Box("back", {0, 0, 400, 400});
  GameObject& front = Box("front", {100, 100, 200, 200});
  GameObject& label = scene.CreateObject("label", &front.GetTransform());
  label.AddComponent<Text>().text = "1";
  EXPECT_EQ(HitNames(150, 150), (Names{"front", "back"})) << "a label lets the pointer through by default";
  EXPECT_EQ(HitNames(50, 50), (Names{"back"}));
  EXPECT_EQ(HitNames(500, 500), Names{});
  EXPECT_FALSE(ui.IsPointerOverUi({500, 500}));
  EXPECT_TRUE(ui.IsPointerOverUi({50, 50}));

  label.GetComponent<Text>()->raycastTarget = true;
  EXPECT_EQ(HitNames(150, 150), (Names{"label", "front", "back"}));

  // At index 0 `front` is drawn before `back`, and its label moves with it: a child is above its
  // own parent, not above the parent's later siblings.
  front.GetTransform().SetSiblingIndex(0);
  EXPECT_EQ(HitNames(150, 150), (Names{"back", "label", "front"}));

  GameObject& overlay = scene.CreateObject("overlay");
  overlay.AddComponent<Canvas>().sortOrder = 5;
  Box("popup", {0, 0, 720, 1280}, &overlay);
  EXPECT_EQ(HitNames(150, 150), (Names{"popup", "back", "label", "front"}));
}

TEST_F(EventSystemTest, RaycastSkipsWhatIsHiddenOrDoesNotTakeThePointer) {
  // Every box here covers the same 100x100 square, so one that was wrongly accepted would show up
  // beside "target" at (50, 50).
  GameObject& target = Box("target", {0, 0, 100, 100});
  GameObject& hiddenParent = scene.CreateObject("hiddenParent", &canvas->GetTransform());
  Box("underHidden", {0, 0, 100, 100}, &hiddenParent);
  hiddenParent.SetActive(false);
  Box("seeThrough", {0, 0, 100, 100}).GetComponent<UiImage>()->raycastTarget = false;
  Box("disabledImage", {0, 0, 100, 100}).GetComponent<UiImage>()->SetEnabled(false);
  GameObject& offCanvas = scene.CreateObject("offCanvas");
  offCanvas.AddComponent<Canvas>().SetEnabled(false);
  Box("onOffCanvas", {0, 0, 100, 100}, &offCanvas);
  GameObject& inactiveCanvas = scene.CreateObject("inactiveCanvas");
  inactiveCanvas.AddComponent<Canvas>();
  Box("onInactiveCanvas", {0, 0, 100, 100}, &inactiveCanvas);
  inactiveCanvas.SetActive(false);

  EXPECT_EQ(HitNames(50, 50), (Names{"target"}));
  target.SetActive(false);
  EXPECT_FALSE(ui.IsPointerOverUi({50, 50}));
}

// A spans x 0 to 100 and B x 200 to 300, both y 0 to 100, so (10, 10) is on A, (210, 10) on B and
// (600, 600) on neither.
class ClickTest : public EventSystemTest {
 protected:
  int clicksA = 0, clicksB = 0;
  Button* a = nullptr;
  Button* b = nullptr;
  void SetUp() override {
    a = &ButtonBox("A", {0, 0, 100, 100});
    b = &ButtonBox("B", {200, 0, 100, 100});
    a->onClick.AddListener([this] { ++clicksA; });
    b->onClick.AddListener([this] { ++clicksB; });
  }
};

TEST_F(ClickTest, PressAndReleaseOverTheSameButtonClickItOnce) {
  Down(10, 10);
  EXPECT_EQ(clicksA, 0) << "a press alone is not a click";
  MoveTo(90, 90);
  Up(50, 50);
  EXPECT_EQ(clicksA, 1);
  // A frame without pointer events must not repeat the click.
  Frame([](Input&) {});
  EXPECT_EQ(clicksA, 1);

  // Down and up inside one frame is a tap.
  Frame([](Input& in) {
    in.PointerDownAt({20, 20});
    in.PointerUpAt({20, 20});
  });
  EXPECT_EQ(clicksA, 2);
  EXPECT_EQ(clicksB, 0);
}

TEST_F(ClickTest, ReleasingElsewhereClicksNothing) {
  Down(10, 10);
  Up(210, 10);  // over B
  Down(10, 10);
  Up(600, 600);  // over nothing
  Down(600, 600);
  Up(10, 10);  // pressed outside the interface
  EXPECT_EQ(clicksA, 0);
  EXPECT_EQ(clicksB, 0);
  EXPECT_EQ(ui.Pressed(), nullptr);
}

// A quick double tap: the first press ends and the second begins within one frame.
TEST_F(ClickTest, AReleaseAndANewPressInOneFrameEndTheOldPressFirst) {
  Down(10, 10);
  Frame([](Input& in) {
    in.PointerUpAt({10, 10});
    in.PointerDownAt({10, 10});
  });
  // The release gives click 1, and the new press holds A again until the next release gives click
  // 2.
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(ui.Pressed(), a);
  Up(10, 10);
  EXPECT_EQ(clicksA, 2);
}

TEST_F(ClickTest, ALabelOrChildThatTakesThePointerClicksItsButton) {
  GameObject& label = scene.CreateObject("label", &a->GetGameObject().GetTransform());
  // Made a target, the label itself is the topmost hit, so the click has to find the Button on its
  // parent.
  label.AddComponent<Text>().raycastTarget = true;
  Click(50, 50);
  EXPECT_EQ(clicksA, 1);
}

TEST_F(ClickTest, APanelOverAButtonSwallowsThePress) {
  // Created last, the panel lies over both buttons. It has no Button, and the press does not fall
  // through to A.
  Box("panel", {0, 0, 720, 1280});
  Click(10, 10);
  EXPECT_EQ(clicksA, 0);
  EXPECT_TRUE(ui.IsPointerOverUi({10, 10}));
}

TEST_F(ClickTest, AButtonHiddenOrDisabledWhileHeldIsNotClicked) {
  Down(10, 10);
  // A is active again and under the pointer at the release, so only having been hidden during the
  // press can stop the click.
  a->GetGameObject().SetActive(false);
  a->GetGameObject().SetActive(true);
  Up(10, 10);
  EXPECT_EQ(clicksA, 0);

  Down(10, 10);
  a->SetInteractable(false);
  Up(10, 10);
  Click(10, 10);
  EXPECT_EQ(clicksA, 0) << "not interactable: no click";
  a->SetInteractable(true);
  Click(10, 10);
  EXPECT_EQ(clicksA, 1);
  a->SetEnabled(false);
  Click(10, 10);
  EXPECT_EQ(clicksA, 1) << "a disabled button component does not click";
}

TEST_F(ClickTest, ThePressedTintShowsWhileHeldAndLeavesTheColourAlone) {
  UiImage& image = *a->GetGameObject().GetComponent<UiImage>();
  image.color = {0, 1, 0, 1};
  Down(10, 10);
  EXPECT_EQ(image.tint, a->pressedTint);
  // Tint is kept apart from color, so the release restores white and the new red survives; a saved
  // and restored color would bring back green.
  image.color = {1, 0, 0, 1};  // game code recolours the button while it is held
  Up(10, 10);
  EXPECT_EQ(image.tint, Color::White());
  EXPECT_EQ(image.DrawColor(), (Color{1, 0, 0, 1}));

  a->SetInteractable(false);
  EXPECT_EQ(image.tint, a->disabledTint);

  a->SetInteractable(true);
  // A is interactable again when copied, so its image would lose its white tint if the copy still
  // pointed at it.
  GameObject& copy = scene.Instantiate(a->GetGameObject());
  copy.GetComponent<Button>()->SetInteractable(false);
  EXPECT_EQ(copy.GetComponent<UiImage>()->tint, a->disabledTint);
  EXPECT_EQ(image.tint, Color::White()) << "a copied button tints its own image";
}

TEST_F(ClickTest, SceneBoundListenersRunBeforeRunTimeOnesOnAClick) {
  std::vector<std::string> lines;
  GameObject& owner = scene.CreateObject("owner");
  test::Journal& journal = owner.AddComponent<test::Journal>();
  journal.lines = &lines;
  journal.tag = "journal";
  a->onClick.AddListener([&] { lines.push_back("run-time"); });
  // Bound after the run-time listener was added, yet expected first, so the order of registration
  // cannot explain the result.
  a->onClick.Bind(&journal, [](test::Journal& j) { j.Note("bound"); });

  Click(10, 10);
  EXPECT_EQ(lines, (std::vector<std::string>{"journal:bound", "run-time"}));
}

TEST_F(ClickTest, AListenerThatDestroysItsButtonIsSafe) {
  // The button is destroyed while its own onClick is running. Afterwards the test looks it up by
  // name instead of going through `a`, and the second click finds nothing to count.
  a->onClick.AddListener([this] { scene.Destroy(&a->GetGameObject()); });
  Click(10, 10);
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(scene.Find("A"), nullptr);
  Click(10, 10);
  EXPECT_EQ(clicksA, 1);
}

}  // namespace
}  // namespace bv
