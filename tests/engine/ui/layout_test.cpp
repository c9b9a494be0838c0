#include <gtest/gtest.h>

#include "engine/ui/grid_layout.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace bv {
namespace {

class LayoutTest : public test::UiTest {};

// A window size and the rectangles, in window pixels from the top-left corner, that the four
// differently anchored elements should get there.
struct WindowCase {
  int width, height;
  Rect stretched, centred, cornered, nested;
};

// The scale follows the window's shorter side, so a portrait phone, a squarer window and a
// landscape one all keep 720 reference pixels across it: fixed elements keep their size
// against that side, and stretched ones span whatever the longer side adds.
const WindowCase kWindows[] = {
    {720, 1280, {10, 10, 700, 1260}, {260, 640, 200, 100}, {630, 1230, 80, 40}, {265, 645, 50, 20}},
    {360, 640, {5, 5, 350, 630}, {130, 320, 100, 50}, {315, 615, 40, 20}, {132.5f, 322.5f, 25, 10}},
    {1080, 1280, {15, 15, 1050, 1250}, {390, 640, 300, 150}, {945, 1205, 120, 60}, {397.5f, 647.5f, 75, 30}},
    {1280, 720, {10, 10, 1260, 700}, {540, 360, 200, 100}, {1190, 670, 80, 40}, {545, 365, 50, 20}},
};

TEST_F(LayoutTest, ScreenRectsFollowAnchorsAtEveryWindowSize) {
  GameObject& stretched = scene.CreateObject("stretched", &canvas->GetTransform());
  stretched.AddComponent<UiRect>().Stretch(10);
  GameObject& centred = scene.CreateObject("centred", &canvas->GetTransform());
  // At 720 by 1280 the left edge is (720 - 200) / 2 = 260 and the top is (1280 - 100) / 2 + 50 =
  // 640, so a positive y offset moves down. At 360 by 640 the scale is 0.5 and all four numbers
  // halve.
  centred.AddComponent<UiRect>().Centered({200, 100}, {0, 50});
  GameObject& cornered = scene.CreateObject("cornered", &canvas->GetTransform());
  // Offsets run from the far corner: 720 - 80 - 10 = 630 and 1280 - 40 - 10 = 1230. In the
  // 1080-wide window the scale stays 1 and x becomes 1080 - 80 - 10 = 990.
  cornered.AddComponent<UiRect>().Pinned({1, 1}, {80, 40}, {-10, -10});
  GameObject& nested = scene.CreateObject("nested", &centred.GetTransform());
  // Measured from the corner of centred, not of the screen: 260 + 5 and 640 + 5. In the half-size
  // window the offset shrinks too, giving 130 + 2.5 = 132.5.
  nested.AddComponent<UiRect>().Pinned({0, 0}, {50, 20}, {5, 5});

  for (const WindowCase& w : kWindows) {
    SCOPED_TRACE(testing::Message() << w.width << "x" << w.height);
    scene.GetInput().SetScreenSize(w.width, w.height);
    EXPECT_EQ(ScreenRectOf(*canvas), (Rect{0, 0, float(w.width), float(w.height)}));
    EXPECT_EQ(ScreenRectOf(stretched), w.stretched);
    EXPECT_EQ(ScreenRectOf(centred), w.centred);
    EXPECT_EQ(ScreenRectOf(cornered), w.cornered);
    EXPECT_EQ(ScreenRectOf(nested), w.nested);
  }
}

// What an element may ask beyond its anchors, each at a tall and a wide window: a second
// placement on wide screens, a fixed shape, shrinking to fit its parent, the safe area.
TEST_F(LayoutTest, WidePlacementShapeFitAndSafeAreaFollowTheWindow) {
  GameObject& bar = scene.CreateObject("bar", &canvas->GetTransform());
  UiRect& barRect = bar.AddComponent<UiRect>();
  barRect.Pinned({0.5f, 0}, {720, 96});
  barRect.PinnedWhenWide({0, 0}, {250, 200}, {14, 14});
  GameObject& column = scene.CreateObject("column", &canvas->GetTransform());
  UiRect& columnRect = column.AddComponent<UiRect>();
  columnRect.Stretch();
  columnRect.aspect = 9.0f / 16.0f;
  GameObject& panel = scene.CreateObject("panel", &canvas->GetTransform());
  UiRect& panelRect = panel.AddComponent<UiRect>();
  panelRect.Centered({500, 800});
  panelRect.fitInParent = true;
  panelRect.fitMargin = 40;
  GameObject& inPanel = Box("inPanel", {0, 0, 100, 100}, &panel);
  GameObject& safe = scene.CreateObject("safe", &canvas->GetTransform());
  safe.AddComponent<UiRect>().safeArea = true;
  GameObject& corner = Box("corner", {0, 0, 50, 50}, &safe);

  struct Case {
    int width, height;
    ScreenInsets insets;
    Rect bar, column, panel, inPanel, safe, corner;
  };
  const Case cases[] = {
      // Tall: the panel fits as it is; the column spans the width, centred in the height.
      {720, 1440, {0, 60, 0, 30}, {0, 0, 720, 96}, {0, 80, 720, 1280}, {110, 320, 500, 800}, {110, 320, 100, 100},
       {0, 60, 720, 1350}, {0, 60, 50, 50}},
      // Wide: the bar takes its side placement, the column fits the height, the 800-high
      // panel shrinks into 720 less 2x40 (factor 0.8, its children with it).
      {1280, 720, {44, 0, 44, 21}, {14, 14, 250, 200}, {437.5f, 0, 405, 720}, {440, 40, 400, 640}, {440, 40, 80, 80},
       {44, 0, 1192, 699}, {44, 0, 50, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    scene.GetInput().SetScreenSize(c.width, c.height);
    scene.GetInput().SetSafeInsets(c.insets);
    EXPECT_EQ(ScreenRectOf(bar), c.bar);
    EXPECT_EQ(ScreenRectOf(column), c.column);
    EXPECT_EQ(ScreenRectOf(panel), c.panel);
    EXPECT_EQ(ScreenRectOf(inPanel), c.inPanel);
    EXPECT_EQ(ScreenRectOf(safe), c.safe);
    EXPECT_EQ(ScreenRectOf(corner), c.corner);
  }

  // Insets the platform got wrong never turn the safe area inside out.
  scene.GetInput().SetScreenSize(720, 1280);
  scene.GetInput().SetSafeInsets({-5, 900, 0, 900});
  EXPECT_EQ(ScreenRectOf(safe), (Rect{0, 900, 720, 0}));
}

TEST_F(LayoutTest, AnElementWithoutRectFillsItsParentAndObjectsOutsideCanvasesHaveNone) {
  GameObject& panel = Box("panel", {100, 200, 300, 400});
  GameObject& plain = scene.CreateObject("plain", &panel.GetTransform());
  EXPECT_EQ(ScreenRectOf(plain), (Rect{100, 200, 300, 400}));

  GameObject& world = scene.CreateObject("world");
  world.AddComponent<UiRect>().Centered({10, 10});
  EXPECT_EQ(FindCanvas(world), nullptr);
  EXPECT_EQ(ScreenRectOf(world), Rect{});
}

TEST_F(LayoutTest, TransformScaleGrowsAnElementAboutItsPivotWithItsChildren) {
  GameObject& panel = scene.CreateObject("panel", &canvas->GetTransform());
  panel.AddComponent<UiRect>().Centered({200, 100}, {0, 50});
  panel.AddComponent<UiImage>();
  // Unscaled, the panel is 260, 640, 200 by 100 with its centre at 360, 690. Halving about that
  // centre gives 310, 665, 100 by 50, and the child's offset of 5 becomes 2.5.
  panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
  GameObject& child = Box("child", {5, 5, 50, 20}, &panel);

  EXPECT_EQ(ScreenRectOf(panel), (Rect{310, 665, 100, 50}));
  EXPECT_EQ(ScreenRectOf(child), (Rect{312.5f, 667.5f, 25, 10}));
  auto items = BuildDrawList(scene, 720, 1280);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FLOAT_EQ(items[1].scale, 0.5f) << "fonts and corner radii shrink with the element";
}

// Names in draw order, so the last one lies on top.
std::vector<std::string> DrawNames(const Scene& scene) {
  std::vector<std::string> names;
  for (const UiDrawItem& item : BuildDrawList(scene, 720, 1280)) names.push_back(item.object->Name());
  return names;
}

TEST_F(LayoutTest, DrawOrderIsCanvasOrderThenDepthFirstSiblingOrder) {
  GameObject& panel = Box("panel", {0, 0, 300, 300});
  GameObject& label = scene.CreateObject("label", &panel.GetTransform());
  label.AddComponent<Text>().text = "Level 1";
  GameObject& hiddenParent = scene.CreateObject("hiddenParent", &panel.GetTransform());
  Box("hidden", {0, 0, 10, 10}, &hiddenParent);
  hiddenParent.SetActive(false);
  Box("panel2", {0, 0, 300, 300});
  scene.CreateObject("empty", &canvas->GetTransform());  // nothing to draw

  GameObject& overlay = scene.CreateObject("overlay");
  overlay.AddComponent<Canvas>().sortOrder = 1;
  Box("popup", {0, 0, 10, 10}, &overlay);
  // Raises the first canvas above the overlay, so popup is drawn first although its canvas was
  // created later.
  canvas->GetComponent<Canvas>()->sortOrder = 2;

  EXPECT_EQ(DrawNames(scene), (std::vector<std::string>{"popup", "panel", "label", "panel2"}));

  // A backdrop given the panel's sibling index lands just before it, so it is drawn behind.
  GameObject& backdrop = Box("backdrop", {0, 0, 720, 1280});
  backdrop.GetTransform().SetSiblingIndex(panel.GetTransform().SiblingIndex());
  EXPECT_EQ(DrawNames(scene), (std::vector<std::string>{"popup", "backdrop", "panel", "label", "panel2"}));

  overlay.GetComponent<Canvas>()->SetEnabled(false);
  // Disabling the image removes only the panel's own item and its label is still drawn, whereas
  // the disabled canvas above takes popup with it.
  panel.GetComponent<UiImage>()->SetEnabled(false);
  EXPECT_EQ(DrawNames(scene), (std::vector<std::string>{"backdrop", "label", "panel2"}));
}

TEST_F(LayoutTest, GridPlacesActiveChildrenInSiblingOrderFromTheFrameTheyAppear) {
  GameObject& gridObject = Box("grid", {0, 100, 720, 600});
  // The first cell starts at the grid's corner plus padding: 0 + 20 and 100 + 30. Columns step by
  // 100 + 10 and rows by 50 + 5, hence x 20, 130, 240 and a second row at 185.
  GridLayout& grid = gridObject.AddComponent<GridLayout>();
  grid.cellSize = {100, 50};
  grid.spacing = {10, 5};
  grid.columns = 3;
  grid.padding = {20, 30, 0, 0};

  // One child per frame, as the level browser adds its buttons; the second one is hidden.
  const Vec2 expected[] = {{20, 130}, {0, 0}, {130, 130}, {240, 130}, {20, 185}};
  std::vector<GameObject*> children;
  for (int i = 0; i < 5; ++i) {
    // The frame ends before the child is added, so the checks below see a child that no tick has
    // processed yet.
    Frame([](Input&) {});
    GameObject& child = Box("cell" + std::to_string(i), {0, 0, 1, 1}, &gridObject);
    children.push_back(&child);
    // A hidden child takes no cell: cell2 lands at x 130, the second column, and not at 240.
    if (i == 1) child.SetActive(false);
    if (i == 1) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(ScreenRectOf(child), (Rect{expected[i].x, expected[i].y, 100, 50}));
    // The newest child is the last sibling, so its item closes the list; drawing must use the same
    // rectangle as the query.
    EXPECT_EQ(BuildDrawList(scene, 720, 1280).back().rect, ScreenRectOf(child));
  }

  // The block is 3 * 100 + 2 * 10 = 320 wide and the free width is 720 - 20 = 700, so the left
  // edge is 20 + (700 - 320) / 2 = 210.
  grid.childAlignment = HAlign::Center;  // the 320-wide block centred in 700 free pixels
  EXPECT_EQ(ScreenRectOf(*children[0]), (Rect{210, 130, 100, 50}));
  // With five active children cell1 is back in the second column, 210 + 110 = 320, and cell4 moves
  // from the first to the second column of the second row.
  children[1]->SetActive(true);
  EXPECT_EQ(ScreenRectOf(*children[1]), (Rect{320, 130, 100, 50})) << "shown again, it takes its cell back";
  EXPECT_EQ(ScreenRectOf(*children[4]), (Rect{320, 185, 100, 50}));
}

}  // namespace
}  // namespace bv
