/*
 * Checks that instantiating a template rewires the references held inside it. Both tests build a
 * small template, point a control at objects within that template, instantiate it into the scene
 * and then drive or inspect the copies. The expectations match a copy's pointers with the copy's
 * own objects and confirm that the template keeps its state and its run-time listeners.
 */
#include <gtest/gtest.h>

#include "engine/ui/grid_layout.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "ui_fixture.h"

namespace bv {
namespace {

class CloneTest : public test::UiTest {};

// A level-button template: a behaviour at its root, bound to the button's click in the
// scene; copies laid out by a grid, as the level browser makes them.
TEST_F(CloneTest, ACopiedButtonCallsItsOwnCopysBehaviour) {
  std::vector<std::string> lines;
  GameObject& tmpl = scene.CreateTemplate("LevelButton");
  tmpl.AddComponent<UiRect>();
  tmpl.AddComponent<UiImage>();
  test::Journal& journal = tmpl.AddComponent<test::Journal>();
  journal.lines = &lines;
  Button& button = tmpl.AddComponent<Button>();
  button.onClick.Bind(&journal, [](test::Journal& j) { j.Note("OpenLevel"); });
  button.onClick.AddListener([&] { lines.push_back("added to the template"); });

  GameObject& gridObject = Box("grid", {0, 0, 720, 400});
  GridLayout& grid = gridObject.AddComponent<GridLayout>();
  grid.cellSize = {100, 100};
  grid.columns = 5;
  // The lines pointer is carried over to the copies, so all three write into the one vector. The
  // tag is set after copying and tells which copy's Journal a click reached.
  for (int i = 0; i < 3; ++i)
    scene.Instantiate(tmpl, &gridObject.GetTransform()).GetComponent<test::Journal>()->tag = std::to_string(i);

  Click(250, 50);  // the third cell
  Click(50, 50);   // the first
  EXPECT_EQ(lines, (std::vector<std::string>{"2:OpenLevel", "0:OpenLevel"}))
      << "each copy's binding points at its own behaviour; run-time listeners stay with the original";
}

TEST_F(CloneTest, CopiesPointAtTheirOwnCheckmarkFillAndImage) {
  GameObject& tmpl = scene.CreateTemplate("Controls");
  // Creation order fixes the child indices used below: mark is 0, art is 1 and fill is 2.
  GameObject& mark = scene.CreateTemplateChild(tmpl, "mark");
  GameObject& art = scene.CreateTemplateChild(tmpl, "art");
  UiImage& image = art.AddComponent<UiImage>();
  Toggle& toggle = tmpl.AddComponent<Toggle>();
  toggle.checkmark = &mark;
  toggle.targetGraphic = &image;
  GameObject& fillObject = scene.CreateTemplateChild(tmpl, "fill");
  Slider& slider = tmpl.AddComponent<Slider>();
  slider.fillRect = &fillObject.AddComponent<UiRect>();

  GameObject& copy = scene.Instantiate(tmpl, &canvas->GetTransform());
  Toggle& t = *copy.GetComponent<Toggle>();
  Slider& s = *copy.GetComponent<Slider>();
  EXPECT_EQ(t.checkmark.Get(), copy.ChildObject(0));
  EXPECT_EQ(t.targetGraphic.Get(), copy.ChildObject(1)->GetComponent<UiImage>());
  EXPECT_EQ(s.fillRect.Get(), copy.ChildObject(2)->GetComponent<UiRect>());

  EXPECT_FALSE(copy.ChildObject(0)->ActiveSelf()) << "the copy's toggle is off, so its own mark hides";
  // Going on and off again would hide the template's mark if the copy's checkmark still pointed
  // there, since switching off deactivates whatever checkmark refers to.
  t.SetIsOn(true);
  t.SetIsOn(false);
  EXPECT_TRUE(mark.ActiveSelf()) << "the template's checkmark is untouched";
  t.SetIsOn(true);
  EXPECT_TRUE(copy.ChildObject(0)->ActiveSelf());
  s.SetValue(0.5f);
  EXPECT_FLOAT_EQ(copy.ChildObject(2)->GetComponent<UiRect>()->anchorMax.x, 0.5f);
  EXPECT_FLOAT_EQ(fillObject.GetComponent<UiRect>()->anchorMax.x, 0.5f) << "authored value, unchanged";
}

}  // namespace
}  // namespace bv
