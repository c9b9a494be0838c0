// Where the interface sits at the screen shapes players have, read from the snapshot's
// "rects" as a script would: the top bar on the top edge and the play buttons on the bottom
// edge of the safe area on tall phones, beside the field on wide windows, panels in the
// middle; text a readable size; and the ball count never under a ball.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "engine/app/window_placement.h"
#include "engine/render/camera.h"
#include "engine/render/gl/glyph_atlas.h"
#include "engine/render/text_label.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "game/assembly/game_snapshot.h"
#include "game/ball/ball.h"
#include "game_fixture.h"

namespace bv::test {
namespace {

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

class ScreenLayout : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    UseShippedContent();
  }

  Engine& E() { return app->GetEngine(); }
  void Frame(std::function<void(Input&)> f) { TickWith(E(), std::move(f)); }

  // A screen of this size, as the platform reports it at every frame.
  void Resize(int width, int height, ScreenInsets insets = {}) {
    S().GetInput().SetScreenSize(width, height);
    S().GetInput().SetSafeInsets(insets);
  }

  // The screen point over a field point at the play height.
  Vector3 Screen(Vector3 world) {
    const Input& in = S().GetInput();
    return Camera::Main(S())->WorldToScreenPoint(world, in.ScreenWidth(), in.ScreenHeight());
  }

  // The first level started and a volley in flight long enough for the fast-forward button.
  void PlayUntilBothButtonsShow() {
    TickUntil([&] { return GC().PlayerCanClick; });
    const Vector3 start = Screen({0, 0.5f, 0});
    Frame([start](Input& in) { in.PointerDownAt({start.x, start.y}); });
    Frame([start](Input& in) { in.PointerUpAt({start.x, start.y}); });
    TickUntil([&] { return GC().isPlayerReady && !GC().WaitForBricks; }, 900);
    const Vector3 aim = Screen({1.5f, 0.5f, 4});
    Frame([aim](Input& in) { in.PointerDownAt({aim.x, aim.y}); });
    Frame([aim](Input& in) { in.PointerUpAt({aim.x, aim.y}); });
    TickUntil([&] { return S().Find("FastForwardButton") != nullptr; }, 600);
  }

  // The snapshot's rectangle of a shown element; fails the test when it is not listed.
  Rect RectOf(const nlohmann::json& rects, const char* name) {
    if (!rects.contains(name)) {
      ADD_FAILURE() << name << " is not in the snapshot's rects";
      return {};
    }
    const auto& r = rects[name];
    return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
  }
  nlohmann::json Rects() { return nlohmann::json::parse(GameSnapshot(E()))["rects"]; }

  // The ball count's font size on the screen, in pixels: its size along the camera's up.
  float CounterEm() {
    const TextLabel& counter = *S().Find("LauncherCounter")->GetComponent<TextLabel>();
    const Vector3 up = Camera::Main(S())->GetTransform().Rotation() * Vector3::Up();
    const Vector3 at = counter.GetTransform().Position();
    return std::fabs(Screen(at + up * counter.size).y - Screen(at).y);
  }

  // The screen box of the walled field, walls included.
  Rect Field() {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (GameObject* wall : {GC().LeftBorder.Get(), GC().RightBorder.Get(), GC().TopBorder.Get(), GC().BottomBorder.Get()}) {
      const Vector3 c = wall->GetTransform().Position(), h = wall->GetTransform().LocalScale() * 0.5f;
      for (float dx : {-h.x, h.x})
        for (float dy : {-h.y, h.y})
          for (float dz : {-h.z, h.z}) {
            const Vector3 p = Screen(c + Vector3(dx, dy, dz));
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
          }
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

// Phones held upright, 9:16 to 9:21, with and without a notch and a gesture bar.
TEST_F(ScreenLayout, TallPhonesPutTheBarOnTheTopEdgeAndTheButtonsOnTheBottomEdgeOfTheSafeArea) {
  struct Case {
    int width, height;
    ScreenInsets insets;
  };
  const Case cases[] = {
      {720, 1280, {}},
      {1080, 2340, {}},
      {1080, 2340, {0, 90, 0, 60}},
      {1170, 2532, {0, 141, 0, 102}},  // 390x844 at 3x: 47 px of notch, 34 of gesture bar
      {1080, 2520, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " insets top " << c.insets.top << " bottom "
                                    << c.insets.bottom);
    app.reset();
    Launch();
    Resize(c.width, c.height, c.insets);
    PlayUntilBothButtonsShow();
    const nlohmann::json rects = Rects();
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    const float scale = w / 720;  // the shorter side
    const float safeBottom = h - c.insets.bottom, margin = 16 * scale;

    const Rect bar = RectOf(rects, "TopBar");
    EXPECT_FLOAT_EQ(bar.y, c.insets.top) << "on the top edge of the safe area";
    EXPECT_FLOAT_EQ(bar.x, 0);
    EXPECT_FLOAT_EQ(bar.width, w);
    EXPECT_NEAR(bar.height, 96 * scale, 0.01f);
    for (const char* inBar : {"LevelsButton", "PauseButton", "InGameLevelText", "InGameStageText"}) {
      const Rect r = RectOf(rects, inBar);
      EXPECT_TRUE(r.x >= bar.x && r.Right() <= bar.Right() && r.y >= bar.y && r.Bottom() <= bar.Bottom()) << inBar;
    }
    const Rect recall = RectOf(rects, "TakeAllBallsButton"), fast = RectOf(rects, "FastForwardButton");
    EXPECT_NEAR(recall.Bottom(), safeBottom - margin, 0.05f) << "on the bottom edge of the safe area";
    EXPECT_NEAR(fast.Bottom(), safeBottom - margin, 0.05f);
    EXPECT_NEAR(recall.Right(), w - margin, 0.05f);
    EXPECT_NEAR(fast.x, margin, 0.05f);

    // The field spans the width, and on shapes taller than 9:16 lies wholly between the bars.
    const Rect field = Field();
    EXPECT_LE(field.x, w * 0.01f);
    EXPECT_GE(field.Right(), w * 0.99f);
    EXPECT_GT(field.y, bar.Bottom());
    if (c.height * 9 > c.width * 16) {
      EXPECT_LT(field.Bottom(), std::min(recall.y, fast.y));
    }
  }
}

// A panel opened over play stands in the middle of the screen at every shape.
TEST_F(ScreenLayout, PanelsStayCentredAndWhole) {
  const Vector2Int sizes[] = {{720, 1280}, {1170, 2532}, {1080, 2520}, {1280, 720}, {360, 640}};
  Launch();
  TickUntil([&] { return GC().PlayerCanClick; });
  for (Vector2Int size : sizes) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    Resize(size.x, size.y);
    for (const char* opener : {"PauseButton", "LevelsButton"}) {
      ClickElement(E(), opener);
      Tick();
      const char* panel = std::string(opener) == "PauseButton" ? "OptionsMenu" : "LevelAndStageMenu";
      const Rect r = RectOf(Rects(), panel);
      EXPECT_NEAR(r.x + r.width / 2, size.x / 2.0f, 0.5f) << panel;
      EXPECT_NEAR(r.y + r.height / 2, size.y / 2.0f, 0.5f) << panel;
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.Right() <= size.x && r.Bottom() <= size.y) << panel << " fits the screen";
      Frame([](Input& in) { in.KeyDown(Key::Escape); });
      EXPECT_LT(TickUntil([&] { return S().Find(panel) == nullptr && S().Find("InGameMenu") != nullptr; }, 120), 120)
          << "Escape closes " << panel;
    }
  }
}

// The text of every shown element at least `pixels` tall: the height of a capital as the
// renderer lays it out for that element.
void ExpectTextsAtLeast(Scene& scene, GlyphAtlas& atlas, float pixels) {
  const Input& in = scene.GetInput();
  int seen = 0;
  for (const UiDrawItem& item : BuildDrawList(scene, in.ScreenWidth(), in.ScreenHeight())) {
    if (!item.text || item.text->text.empty()) continue;
    const FontFace face = item.text->bold ? FontFace::Bold : FontFace::Regular;
    const TextLayout cap = atlas.Layout(face, "H", item.text->fontSize * item.scale / atlas.LineHeightPerEm(face));
    ASSERT_EQ(cap.quads.size(), 1u);
    EXPECT_GE(cap.quads[0].y1 - cap.quads[0].y0, pixels) << item.object->Name() << " \"" << item.text->text << "\"";
    ++seen;
  }
  EXPECT_GE(seen, 4) << "the bar's and the card's texts at least";
}

// Wide windows: the interface grows with the window's shorter side, and the bar and the play
// buttons stand beside the field instead of over its bricks.
TEST_F(ScreenLayout, WideWindowsPutTheBarAndButtonsBesideTheFieldAndKeepTextReadable) {
  GlyphAtlas atlas(kRegularFont, kBoldFont);
  if (!atlas.HasFont(FontFace::Bold)) GTEST_SKIP() << "DejaVu Sans not installed (fonts-dejavu-core)";
  const Vector2Int sizes[] = {{1280, 720}, {2560, 1440}, {1024, 768}};
  for (Vector2Int size : sizes) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    app.reset();
    Launch();
    Resize(size.x, size.y);
    TickUntil([&] { return GC().PlayerCanClick; });
    const float least = 12.0f * static_cast<float>(size.y) / 720.0f;
    ExpectTextsAtLeast(S(), atlas, least);  // the start card over the field, the bar's card
    PlayUntilBothButtonsShow();
    const nlohmann::json rects = Rects();
    const Rect field = Field();
    for (const char* beside : {"TopBar", "TakeAllBallsButton", "FastForwardButton"})
      EXPECT_FALSE(Overlap(RectOf(rects, beside), field)) << beside << " stands clear of the field";
    const Rect bar = RectOf(rects, "TopBar");
    EXPECT_NEAR(bar.y, 14 * size.y / 720.0f, 0.01f) << "near the top";
    EXPECT_FALSE(Overlap(RectOf(rects, "LevelsButton"), RectOf(rects, "PauseButton"))) << "the bar's two buttons side by side";
    ExpectTextsAtLeast(S(), atlas, least);
    const TextLayout countCap = atlas.Layout(FontFace::Bold, "H", CounterEm());
    EXPECT_GE(countCap.quads[0].y1 - countCap.quads[0].y0, least) << "the ball count on the field";
    // The panels shrink to the window's height, never below readable.
    for (const char* opener : {"PauseButton", "LevelsButton"}) {
      ClickElement(E(), opener);
      Tick(30);  // the browser's buttons come one a frame
      ExpectTextsAtLeast(S(), atlas, least);
      Frame([](Input& in) { in.KeyDown(Key::Escape); });
      Tick(30);
    }
  }
}

// The smallest window the desktop allows still draws every text 12 px tall.
TEST_F(ScreenLayout, TheSmallestWindowKeepsTextReadable) {
  GlyphAtlas atlas(kRegularFont, kBoldFont);
  if (!atlas.HasFont(FontFace::Bold)) GTEST_SKIP() << "DejaVu Sans not installed (fonts-dejavu-core)";
  Launch();
  for (Vector2Int size : {Vector2Int{kMinimumWindowSide, kMinimumWindowSide}, Vector2Int{kMinimumWindowSide, 2000},
                          Vector2Int{2000, kMinimumWindowSide}}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    Resize(size.x, size.y);
    Tick();
    ExpectTextsAtLeast(S(), atlas, 12);
  }
}

// Balls come home across the strip under the launcher from anywhere on the field; the count
// must stay readable through all of it: no ball's disc ever meets the count's box on screen.
TEST_F(ScreenLayout, TheBallCountIsNeverUnderABall) {
  GlyphAtlas atlas(kRegularFont, kBoldFont);
  if (!atlas.HasFont(FontFace::Bold)) GTEST_SKIP() << "DejaVu Sans not installed (fonts-dejavu-core)";
  Launch();
  TickUntil([&] { return GC().PlayerCanClick; });
  const Vector3 start = Screen({0, 0.5f, 0});
  Frame([start](Input& in) { in.PointerDownAt({start.x, start.y}); });
  Frame([start](Input& in) { in.PointerUpAt({start.x, start.y}); });
  TickUntil([&] { return GC().isPlayerReady && !GC().WaitForBricks; }, 900);
  const TextLabel& counter = *S().Find("LauncherCounter")->GetComponent<TextLabel>();
  const Camera& camera = *Camera::Main(S());
  const Vector3 right = camera.GetTransform().Rotation() * Vector3::Right();
  int frames = 0, volleys = 0;
  // Steep volleys to both walls and one straight up: their balls return all along the strip.
  for (Vector3 target : {Vector3(-4.2f, 0.5f, -5.5f), Vector3(4.2f, 0.5f, -5.5f), Vector3(0.3f, 0.5f, 6)}) {
    TickUntil([&] { return GC().isPlayerReady && !GC().WaitForBalls && !GC().WaitForBricks; }, 300);
    Tick(10);  // the bricks' step down
    if (S().Find("GameEndMenu")) break;  // cleared: enough was watched
    const Vector3 aim = Screen(target);
    Frame([aim](Input& in) { in.PointerDownAt({aim.x, aim.y}); });
    Frame([aim](Input& in) { in.PointerUpAt({aim.x, aim.y}); });
    ASSERT_TRUE(GC().WaitForBalls) << "a volley flies at (" << target.x << ", " << target.z << ")";
    ++volleys;
    while (GC().WaitForBalls && frames < 20000) {
      Tick();
      ++frames;
      if (counter.text.empty()) continue;
      // The count's box: its inked glyphs, centred on its place as the renderer centres them.
      const Vector3 c = Screen(counter.GetTransform().Position());
      const TextLayout text = atlas.Layout(FontFace::Bold, counter.text, CounterEm());
      float top = 1e9f, bottom = -1e9f;
      for (const GlyphQuad& q : text.quads) top = std::min(top, q.y0), bottom = std::max(bottom, q.y1);
      const Rect box{c.x - text.width / 2, c.y - (bottom - top) / 2, text.width, bottom - top};
      for (Ball* ball : S().FindObjectsOfType<Ball>()) {
        const Vector3 at = ball->GetTransform().Position();
        const Vector3 b = Screen(at);
        const float r = std::fabs(Screen(at + right * (ball->GetTransform().LossyScale().x / 2)).x - b.x);
        ASSERT_FALSE(Overlap(box, {b.x - r, b.y - r, 2 * r, 2 * r}))
            << "a ball at (" << at.x << ", " << at.z << ") runs over \"" << counter.text << "\" on frame " << frames;
      }
    }
  }
  EXPECT_GE(volleys, 2) << "whole volleys to both walls were watched";
  EXPECT_GT(frames, 300);
}

}  // namespace
}  // namespace bv::test
