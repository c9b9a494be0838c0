// The data side of the drawable components: what they hold and how they change per tick,
// without any GL.
#include <gtest/gtest.h>

#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "render_fixture.h"

namespace bv {
namespace {

TEST(MeshRenderer, PropertyBlockColourOverridesTheMaterialPerObject) {
  Scene scene;
  GameObject& tpl = scene.CreateTemplate("brick");
  MeshRenderer& body =
      scene.CreateTemplateChild(tpl, "body").AddComponent<MeshRenderer>(MeshKind::Cube, Color{0.5f, 0.5f, 0.5f});
  EXPECT_EQ(body.DrawnColor(), (Color{0.5f, 0.5f, 0.5f})) << "no override: the material colour";

  // Two copies of one template, each given its own colour the way the spawner does it.
  auto paint = [](GameObject& brick, Color c) {
    MeshRenderer* r = brick.ChildObject(0)->GetComponent<MeshRenderer>();
    MaterialPropertyBlock block;
    r->GetPropertyBlock(block);
    block.SetColor("_Color", c);
    r->SetPropertyBlock(block);
    return r;
  };
  MeshRenderer* a = paint(scene.Instantiate(tpl), {1, 0, 0, 0.5f});
  MeshRenderer* b = paint(scene.Instantiate(tpl), {0, 0, 1});
  EXPECT_EQ(a->DrawnColor(), (Color{1, 0, 0, 0.5f})) << "alpha kept";
  EXPECT_EQ(b->DrawnColor(), (Color{0, 0, 1}));
  EXPECT_EQ(body.DrawnColor(), (Color{0.5f, 0.5f, 0.5f})) << "the template is untouched";

  // Reading the block back gives what was set; other names stay independent.
  MaterialPropertyBlock read;
  read.SetColor("_Other", Color::White());  // replaced by the renderer's block
  a->GetPropertyBlock(read);
  EXPECT_EQ(read.GetColor("_Color"), (Color{1, 0, 0, 0.5f}));
  EXPECT_FALSE(read.HasColor("_Other"));
  EXPECT_EQ(read.GetColor("_Missing"), Color::Clear());
  // A copy of a painted brick keeps its colour.
  EXPECT_EQ(scene.Instantiate(a->GetGameObject().GetTransform().Parent()->GetGameObject())
                .ChildObject(0)
                ->GetComponent<MeshRenderer>()
                ->DrawnColor(),
            (Color{1, 0, 0, 0.5f}));
}

TEST(LineRenderer, PointsAreOffsetsFromTheObjectPositionUnlessInWorldSpace) {
  Scene scene;
  // A parent that turns and scales: the offsets must ignore both.
  GameObject& launcher = scene.CreateObject("launcher");
  launcher.GetTransform().SetPosition({1, 0, -2});
  launcher.GetTransform().SetLocalScale({0.4f, 0.4f, 0.4f});
  launcher.GetTransform().SetLocalEulerAngles({0, 90, 0});
  GameObject& aim = scene.CreateObject("aim", &launcher.GetTransform());
  aim.GetTransform().SetLocalPosition({0, 0, 5});
  Vector3 origin = aim.GetTransform().Position();
  LineRenderer& line = aim.AddComponent<LineRenderer>();
  line.SetPositionCount(3);
  Vector3 target{4, origin.y, 6};
  line.SetPosition(1, target - origin);
  line.SetPosition(2, (target - origin) * 2);
  EXPECT_EQ(line.PositionCount(), 3);
  EXPECT_EQ(line.GetPosition(1), target - origin);
  EXPECT_LT(Distance(line.WorldPosition(0), origin), 1e-5f);
  EXPECT_LT(Distance(line.WorldPosition(1), target), 1e-5f);

  line.useWorldSpace = true;
  EXPECT_EQ(line.WorldPosition(1), target - origin);

  line.SetPositionCount(1);
  EXPECT_EQ(line.PositionCount(), 1);
}

TEST(TrailRenderer, RecordsNothingInASceneThatIsNeverDrawn) {
  Scene scene;
  scene.SetDrawsFrames(false);  // as an engine without a renderer says
  GameObject& ball = scene.CreateObject("ball");
  TrailRenderer& trail = ball.AddComponent<TrailRenderer>();
  for (int i = 0; i < 5; ++i) {
    ball.GetTransform().SetPosition({0, 0, float(i)});
    test::Tick(scene);
  }
  EXPECT_TRUE(trail.Points().empty());
  scene.SetDrawsFrames(true);
  ball.GetTransform().SetPosition({0, 0, 9});
  test::Tick(scene);
  EXPECT_EQ(trail.Points().size(), 1u) << "recorded again once frames are drawn";
}

TEST(TrailRenderer, KeepsPositionsForItsTimeAndRestartsEmptyWhenReenabled) {
  Scene scene;
  GameObject& ball = scene.CreateObject("ball");
  TrailRenderer& trail = ball.AddComponent<TrailRenderer>();
  trail.time = 0.1f;  // six ticks
  for (int i = 0; i < 20; ++i) {
    ball.GetTransform().SetPosition({0, 0, 0.5f * float(i)});
    test::Tick(scene);
  }
  const auto& pts = trail.Points();
  ASSERT_FALSE(pts.empty());
  EXPECT_LE(pts.size(), 7u);
  EXPECT_EQ(pts.back().position, (Vector3{0, 0, 9.5f})) << "newest last";
  EXPECT_LE(scene.GetTime().now - pts.front().time, trail.time + 1e-6);

  // Moves shorter than minVertexDistance add nothing.
  size_t before = pts.size();
  ball.GetTransform().SetPosition({0, 0, 9.5f + trail.minVertexDistance * 0.5f});
  trail.time = 10;
  test::Tick(scene);
  EXPECT_EQ(pts.size(), before);

  // Not emitting: nothing new, the old points stay to fade.
  trail.emitting = false;
  ball.GetTransform().SetPosition({0, 0, 20});
  test::Tick(scene);
  EXPECT_EQ(pts.size(), before);

  trail.emitting = true;
  trail.SetEnabled(false);
  trail.SetEnabled(true);
  EXPECT_TRUE(pts.empty()) << "no streak from where it was switched off";
}

TEST(ParticleSystem, BurstsInTheColourSetAfterCreationAndIsGoneWithinTwoSeconds) {
  Scene scene;
  GameObject& tpl = scene.CreateTemplate("fx");
  ParticleSystem& proto = tpl.AddComponent<ParticleSystem>();
  proto.startLifetime = 5;  // longer than the game's 2 s: capped
  proto.burstCount = 16;

  // As the game makes a burst: copy at the brick's place, then set the colour.
  GameObject& fx = scene.Instantiate(tpl, {2, 0.5f, 3}, Quaternion::Identity());
  ParticleSystem& ps = *fx.GetComponent<ParticleSystem>();
  const Color half{0.2f, 0.6f, 1.0f, 0.5f};
  ps.startColor = half;
  EXPECT_FALSE(ps.IsAlive()) << "nothing until its first frame";

  test::Tick(scene);
  ASSERT_EQ(ps.Particles().size(), 16u);
  EXPECT_TRUE(ps.IsAlive());
  for (const auto& p : ps.Particles()) {
    EXPECT_EQ(p.color, half) << "alpha included";
    EXPECT_LT(Distance(p.position, {2, 0.5f, 3}), 0.2f);
  }
  // Fading: alpha only falls.
  const auto& first = ps.Particles().front();
  float a0 = ParticleSystem::CurrentColor(first).a;
  for (int i = 0; i < 10; ++i) test::Tick(scene);
  EXPECT_LT(ParticleSystem::CurrentColor(ps.Particles().front()).a, a0);
  EXPECT_GT(Distance(ps.Particles().front().position, {2, 0.5f, 3}), 0.1f) << "particles fly out";

  int frames = 11;
  while (ps.IsAlive() && frames < 600) {
    test::Tick(scene);
    ++frames;
  }
  EXPECT_LT(frames * kTickSeconds, 2.0f);

  // Play bursts again on demand.
  ps.Play();
  EXPECT_EQ(ps.Particles().size(), 16u);
}

}  // namespace
}  // namespace bv
