#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace bv {
namespace {

class SliderTest : public test::UiTest {
 protected:
  Slider* slider = nullptr;
  UiRect* fill = nullptr;
  UiRect* handle = nullptr;
  std::vector<float> raised;
  void SetUp() override {
    GameObject& g = Box("slider", {100, 100, 400, 40});  // screen x 100..500
    GameObject& fillObject = scene.CreateObject("fill", &g.GetTransform());
    fill = &fillObject.AddComponent<UiRect>();
    fill->Stretch();
    fillObject.AddComponent<UiImage>().raycastTarget = false;
    GameObject& handleObject = Box("handle", {0, 0, 20, 40}, &g);
    handle = handleObject.GetComponent<UiRect>();
    handle->pivot = {0.5f, 0};
    slider = &g.AddComponent<Slider>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->onValueChanged.AddListener([this](float v) { raised.push_back(v); });
  }
};

TEST_F(SliderTest, SetValueClampsIntoTheRangeAndRaisesOnlyOnChange) {
  slider->SetValue(2);
  slider->SetValue(7);  // still clamped to 1: no change
  slider->SetValue(0.25f);
  slider->SetValueWithoutNotify(0.5f);
  slider->SetValue(0.5f);
  EXPECT_EQ(raised, (std::vector<float>{1, 0.25f}));

  slider->SetRange(0, 10);
  EXPECT_FLOAT_EQ(slider->Value(), 0.5f);
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.05f);
  slider->SetRange(2, 3);
  EXPECT_FLOAT_EQ(slider->Value(), 2) << "a range change clamps the value";
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0);
  EXPECT_EQ(raised.back(), 2);
  slider->SetValue(-5);
  EXPECT_FLOAT_EQ(slider->Value(), 2);
  EXPECT_EQ(raised.size(), 3u);
  slider->SetValue(2.75f);
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.75f);
  slider->SetValue(9);
  EXPECT_FLOAT_EQ(slider->Value(), 3);
  EXPECT_EQ(raised, (std::vector<float>{1, 0.25f, 2, 2.75f, 3}));
}

// A range away from 0: a press, the knob and the fill all measure from the minimum.
TEST_F(SliderTest, ARangeThatDoesNotStartAtZeroIsMeasuredFromItsMinimum) {
  slider->SetRange(10, 20);
  EXPECT_FLOAT_EQ(slider->Value(), 10);
  Down(205, 120);  // a quarter of the way along the knob's travel
  EXPECT_FLOAT_EQ(slider->Value(), 12.5f);
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.25f);
  EXPECT_EQ(ScreenRectOf(fill->GetGameObject()), (Rect{100, 100, 100, 40}));
  EXPECT_EQ(ScreenRectOf(handle->GetGameObject()), (Rect{195, 100, 20, 40}));
  MoveTo(0, 120);
  EXPECT_FLOAT_EQ(slider->Value(), 10) << "the left end is the minimum";
  Up(0, 120);
  EXPECT_EQ(ScreenRectOf(handle->GetGameObject()), (Rect{100, 100, 20, 40}));
  slider->SetNormalizedValue(0.5f);
  EXPECT_FLOAT_EQ(slider->Value(), 15);
  EXPECT_EQ(raised, (std::vector<float>{10, 12.5f, 10, 15})) << "the range change moved the value to 10";
}

// The knob (20 wide) keeps inside the track: its centre travels over 110..490.
TEST_F(SliderTest, PressAndDragSetTheValueAlongTheRect) {
  // (205 - 110) / 380 = 0.25, and likewise (395 - 110) / 380 = 0.75.
  Down(205, 120);  // a quarter of the way
  EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
  MoveTo(395, 120);
  EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
  MoveTo(900, 900);  // far outside: clamps, the drag keeps going
  EXPECT_FLOAT_EQ(slider->Value(), 1);
  Up(900, 900);
  MoveTo(100, 120);
  EXPECT_FLOAT_EQ(slider->Value(), 1) << "released: moving no longer drags";
  EXPECT_EQ(raised, (std::vector<float>{0.25f, 0.75f, 1}));
}

TEST_F(SliderTest, FillAndHandleFollowTheValue) {
  slider->SetValue(0.25f);
  // The fill covers 400 * 0.25 = 100 pixels, but the knob's centre is at 110 + 380 * 0.25 = 205,
  // so its left edge is 195.
  EXPECT_EQ(ScreenRectOf(fill->GetGameObject()), (Rect{100, 100, 100, 40}));
  EXPECT_EQ(ScreenRectOf(handle->GetGameObject()), (Rect{195, 100, 20, 40}));
  // The knob is centred on its value and stays inside the track at both ends.
  slider->SetValueWithoutNotify(0);
  EXPECT_EQ(ScreenRectOf(handle->GetGameObject()), (Rect{100, 100, 20, 40}));
  slider->SetValueWithoutNotify(1);
  EXPECT_EQ(ScreenRectOf(fill->GetGameObject()), (Rect{100, 100, 400, 40}));
  EXPECT_EQ(ScreenRectOf(handle->GetGameObject()), (Rect{480, 100, 20, 40}));
}

TEST_F(SliderTest, APressOnTheKnobMovesItToThePressAndItsCentreKeepsTheValue) {
  slider->SetValueWithoutNotify(0.5f);  // knob over 290..310
  Down(300, 120);
  Up(300, 120);
  EXPECT_FLOAT_EQ(slider->Value(), 0.5f);
  // The knob's centre jumps to the pointer with no grab offset kept: (309 - 110) / 380 = 199 /
  // 380.
  Down(309, 120);  // its right half
  Up(309, 120);
  EXPECT_FLOAT_EQ(slider->Value(), 199.0f / 380);
}

}  // namespace
}  // namespace bv
