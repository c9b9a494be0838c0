#include "engine/render/gl/gl_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>

#include "engine/core/log.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_label.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "gl_test_support.h"
#include "render_fixture.h"

namespace bv {
namespace {

constexpr int kW = 360, kH = 640;

enum class Hue { Red, Green, Blue, Yellow, Magenta, Cyan, Orange, White, Dark, Other };

const char* Name(Hue h) {
  static const char* names[] = {"red",  "green",  "blue",  "yellow", "magenta",
                                "cyan", "orange", "white", "dark",   "other"};
  return names[static_cast<int>(h)];
}

// Lighting changes brightness, not which channels lead; classify by that.
Hue Classify(std::array<uint8_t, 4> p) {
  int r = p[0], g = p[1], b = p[2];
  if (r > 200 && g > 200 && b > 200) return Hue::White;
  if (std::max({r, g, b}) < 60) return Hue::Dark;
  auto over = [](int a, int c) { return a > 2 * c + 10; };
  if (over(r, g) && over(r, b)) return Hue::Red;
  if (over(g, r) && over(g, b)) return Hue::Green;
  if (over(b, r) && over(b, g)) return Hue::Blue;
  if (over(r, b) && over(g, b)) return r > g + 60 ? Hue::Orange : Hue::Yellow;
  if (over(r, g) && over(b, g)) return Hue::Magenta;
  if (over(g, r) && over(b, r)) return Hue::Cyan;
  return Hue::Other;
}

// How many pixels of each hue lie in a square of side 2*half+1 around (x, y).
std::map<Hue, int> HuesAround(const Image& img, float x, float y, int half) {
  std::map<Hue, int> n;
  for (int dy = -half; dy <= half; ++dy)
    for (int dx = -half; dx <= half; ++dx) {
      // Image rows count from the bottom; screen rows from the top.
      int px = static_cast<int>(x) + dx, py = img.Height() - 1 - (static_cast<int>(y) + dy);
      ++n[Classify(img.PixelBytes(px, py))];
    }
  return n;
}

Hue Majority(const std::map<Hue, int>& n) {
  Hue best = Hue::Other;
  int most = -1;
  for (auto [h, c] : n)
    if (c > most) best = h, most = c;
  return best;
}

class GlRendererTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::PinGlDriver();
    GlWindowOptions o;
    o.width = kW;
    o.height = kH;
    o.visible = false;
    o.vsync = false;
    window_ = GlWindow::Create(o, &error_).release();
    if (window_) renderer_ = new GlRenderer();
  }
  static void TearDownTestSuite() {
    delete renderer_;  // its GL objects go before the context
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no GL context: " << error_;
    ASSERT_TRUE(renderer_->IsValid());
    int w = 0, h = 0;
    window_->DrawableSize(w, h);
    renderer_->SetViewportSize(w, h);
    ASSERT_EQ(w, kW);
  }

  Image Draw(Scene& scene) {
    renderer_->Render(scene);
    return renderer_->CaptureFrame();
  }

  static inline GlWindow* window_ = nullptr;
  static inline GlRenderer* renderer_ = nullptr;
  static inline std::string error_;
};

GameObject& AddLabel(Scene& s, GameObject& parent, std::string text) {
  GameObject& g = s.CreateObject("label", &parent.GetTransform());
  TextLabel& t = g.AddComponent<TextLabel>(std::move(text));
  t.size = 0.9f;
  return g;
}

TEST_F(GlRendererTest, ScreenshotShowsEachObjectInItsColourWhereTheCameraProjectsIt) {
  Scene scene;
  Camera& cam = test::AddCamera(scene);
  struct Cube {
    Vector3 at;
    Color color;
    Hue hue;
    bool labelled;
  };
  const Cube cubes[] = {
      {{-3, 0.5f, 4}, {0.9f, 0.1f, 0.1f}, Hue::Red, true},
      {{0, 0.5f, 4}, {0.1f, 0.8f, 0.2f}, Hue::Green, false},
      {{3, 0.5f, 4}, {0.15f, 0.3f, 0.95f}, Hue::Blue, true},
      {{0, 0.5f, 8}, {0.95f, 0.85f, 0.1f}, Hue::Yellow, false},
  };
  for (const Cube& c : cubes) {
    MeshRenderer& m = test::AddMesh(scene, MeshKind::Cube, c.at, Color::White(), 1.6f);
    // The colour arrives the way the game sets a brick's: through the property block.
    MaterialPropertyBlock block;
    m.GetPropertyBlock(block);
    block.SetColor("_Color", c.color);
    m.SetPropertyBlock(block);
    if (c.labelled) AddLabel(scene, m.GetGameObject(), "7");
  }
  test::AddMesh(scene, MeshKind::Sphere, {-3, 0.5f, 0}, {0.9f, 0.2f, 0.9f}, 1.5f);

  GameObject& lineObj = scene.CreateObject("guide");
  lineObj.GetTransform().SetPosition({1.5f, 0.5f, 0});
  LineRenderer& line = lineObj.AddComponent<LineRenderer>();
  line.width = 0.35f;
  line.color = {0.1f, 0.9f, 0.9f, 1};
  line.SetPositionCount(3);
  line.SetPosition(1, {1.5f, 0, 0});
  line.SetPosition(2, {3, 0, 0});

  GameObject& burst = scene.CreateObject("burst");
  burst.GetTransform().SetPosition({0, 0.5f, -3});
  ParticleSystem& ps = burst.AddComponent<ParticleSystem>();
  ps.startColor = {0.2f, 1.0f, 0.2f, 1};

  // A button with its caption, on a canvas over the scene.
  GameObject& canvas = scene.CreateObject("canvas");
  canvas.AddComponent<Canvas>();
  GameObject& button = scene.CreateObject("button", &canvas.GetTransform());
  button.AddComponent<UiRect>().Pinned({0.5f, 1}, {400, 140}, {0, -60});
  UiImage& face = button.AddComponent<UiImage>();
  face.color = {1.0f, 0.55f, 0.1f, 1};
  face.cornerRadius = 30;
  button.AddComponent<Button>();
  GameObject& caption = scene.CreateObject("caption", &button.GetTransform());
  Text& text = caption.AddComponent<Text>();
  text.text = "PLAY";
  text.fontSize = 80;
  text.color = {0.05f, 0.05f, 0.1f, 1};

  test::Tick(scene);  // Start: the burst goes off
  Image img = Draw(scene);
  ASSERT_EQ(img.Width(), kW);
  std::string err;
  std::filesystem::path out = std::filesystem::path(testing::TempDir()) / "bv_render_scene.png";
  ASSERT_TRUE(SavePng(img, out, &err)) << err;
  std::printf("screenshot: %s\n", out.string().c_str());

  for (const Cube& c : cubes) {
    Vector3 s = cam.WorldToScreenPoint(c.at, kW, kH);
    auto hues = HuesAround(img, s.x, s.y, 10);
    EXPECT_EQ(Majority(hues), c.hue) << Name(c.hue) << " cube at screen " << s.x << "," << s.y;
    // Its label, drawn over the brick's middle where the depth test would have hidden it.
    if (c.labelled)
      EXPECT_GT(hues[Hue::White], 8) << "label on the " << Name(c.hue) << " cube";
    else
      EXPECT_EQ(hues[Hue::White], 0) << Name(c.hue) << " cube has no label";
  }
  Vector3 sphere = cam.WorldToScreenPoint({-3, 0.5f, 0}, kW, kH);
  EXPECT_EQ(Majority(HuesAround(img, sphere.x, sphere.y, 8)), Hue::Magenta);
  // The line's points are offsets from its object: its middle is at world x = 3.
  Vector3 mid = cam.WorldToScreenPoint({3, 0.5f, 0}, kW, kH);
  EXPECT_EQ(Majority(HuesAround(img, mid.x, mid.y, 2)), Hue::Cyan);
  Vector3 bs = cam.WorldToScreenPoint({0, 0.5f, -3}, kW, kH);
  EXPECT_EQ(Majority(HuesAround(img, bs.x, bs.y, 3)), Hue::Green) << "burst in its start colour";
  // Background where nothing is.
  EXPECT_EQ(Majority(HuesAround(img, 8, 8, 4)), Hue::Dark);

  // The button: 400x140 reference pixels pinned to the bottom centre, at half scale here.
  float scale = canvas.GetComponent<Canvas>()->ScaleFor(kW, kH);
  float bx = kW / 2.0f, by = kH - 60 * scale - 70 * scale;
  auto onButton = HuesAround(img, bx - 170 * scale, by, 3);  // inside the face, left of the caption
  EXPECT_EQ(Majority(onButton), Hue::Orange);
  auto caption_ = HuesAround(img, bx, by, static_cast<int>(30 * scale));
  EXPECT_GT(caption_[Hue::Dark], 20) << "the caption's dark strokes over the button";
  EXPECT_GT(caption_[Hue::Orange], 20);
  // Rounded corners: the rect's very corner shows the scene behind, not the face.
  EXPECT_NE(Majority(HuesAround(img, bx - 199 * scale, by - 69 * scale, 0)), Hue::Orange);
}

// Scenes of growing size with every kind of drawable; draw calls must stay the same.
void Populate(Scene& s, int cubes, int spheres) {
  test::AddCamera(s);
  for (int i = 0; i < cubes; ++i) {
    MeshRenderer& m = test::AddMesh(s, MeshKind::Cube, {float(i % 25) * 0.4f - 5, 0.5f, float(i / 25) * 0.4f},
                                    {0.8f, 0.3f, 0.2f, 1}, 0.35f);
    AddLabel(s, m.GetGameObject(), std::to_string(i));
  }
  for (int i = 0; i < spheres; ++i) {
    MeshRenderer& m = test::AddMesh(s, MeshKind::Sphere, {float(i % 20) * 0.5f - 5, 0.5f, -1 - float(i / 20) * 0.5f},
                                    Color::White(), 0.3f);
    m.GetGameObject().AddComponent<TrailRenderer>();
    m.GetGameObject().AddComponent<ParticleSystem>();
  }
  test::AddMesh(s, MeshKind::Cube, {0, 0.5f, 2}, {0.2f, 0.4f, 1.0f, 0.5f});  // see-through
  test::AddMesh(s, MeshKind::Cube, {1, 0.5f, 2}, Color::White()).SetEnabled(false);
  test::AddMesh(s, MeshKind::Cube, {2, 0.5f, 2}, Color::White()).GetGameObject().SetActive(false);
}

TEST_F(GlRendererTest, DrawCallsDoNotGrowWithTheNumberOfObjects) {
  FrameStats small, large;
  {
    Scene s;
    Populate(s, 5, 1);
    for (int i = 0; i < 3; ++i) {
      test::Tick(s);
      for (Transform* t : s.Roots()) t->SetPosition(t->Position() + Vector3{0, 0, 0.2f});  // trails grow
    }
    renderer_->Render(s);
    small = renderer_->LastFrameStats();
  }
  {
    Scene s;
    Populate(s, 500, 100);
    for (int i = 0; i < 3; ++i) {
      test::Tick(s);
      for (Transform* t : s.Roots()) t->SetPosition(t->Position() + Vector3{0, 0, 0.2f});
    }
    renderer_->Render(s);
    large = renderer_->LastFrameStats();
  }
  std::printf("draw calls: 5 cubes + 1 sphere: %d; 500 cubes + 100 spheres: %d\n", small.drawCalls, large.drawCalls);
  EXPECT_EQ(small.drawCalls, large.drawCalls);
  // Opaque cubes, opaque spheres, see-through cubes, trails, particles, labels.
  EXPECT_EQ(large.drawCalls, 6);
  // Disabled renderers and inactive objects are not drawn; the see-through cube is.
  EXPECT_EQ(small.meshes, 5 + 1 + 1);
  EXPECT_EQ(large.meshes, 500 + 100 + 1);
  EXPECT_EQ(large.particles, 100 * ParticleSystem().burstCount);
  EXPECT_GT(large.ribbonSegments, 100);
  EXPECT_GE(large.glyphs, 500);
}

}  // namespace
}  // namespace bv
