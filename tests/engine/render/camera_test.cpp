#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace bv {
namespace {

// Distance from point p to the line of the ray.
float OffRay(const Ray& r, Vector3 p) {
  Vector3 d = p - r.origin;
  return (d - r.direction * Dot(d, r.direction)).Magnitude();
}

struct Pose {
  Vector3 position, target;
  float fov;
  float minAspect = 0;
};

TEST(Camera, ScreenAndWorldPointsRoundTrip) {
  const Pose poses[] = {
      {{0, 14, -9}, {0, 0, 1}, 60},     // the game's view: above and behind the field
      {{3, 2, 5}, {-4, 0.5f, 12}, 40},  // off-centre, turned, narrow lens
      {{0, 20, 0.01f}, {0, 0, 0}, 90},  // almost straight down
      {{0, 14, -9}, {0, 0, 1}, 50, 9.0f / 16},  // widens on screens narrower than 9:16
  };
  const int sizes[][2] = {{720, 1280}, {1080, 1920}, {1280, 720}, {97, 211}};
  const Vector3 offsets[] = {{0, 0, 0}, {2, 0.5f, 1}, {-1.5f, 0, -1}, {0.5f, 1.5f, 2}};
  for (const Pose& pose : poses) {
    Scene scene;
    Camera& cam = test::AddCamera(scene, pose.position, pose.target);
    cam.fieldOfView = pose.fov;
    cam.minAspect = pose.minAspect;
    for (auto [w, h] : sizes) {
      SCOPED_TRACE(testing::Message() << "camera at " << pose.position.x << "," << pose.position.y << ","
                                      << pose.position.z << " screen " << w << "x" << h);
      for (Vector3 offset : offsets) {
        Vector3 p = pose.target + offset;
        Vector3 s = cam.WorldToScreenPoint(p, w, h);
        ASSERT_GT(s.z, 0) << "test points lie in front of the camera";
        // The ray through a point's screen position passes through the point.
        Ray ray = cam.ScreenPointToRay({s.x, s.y}, w, h);
        EXPECT_NEAR(ray.direction.Magnitude(), 1, 1e-5);
        EXPECT_LT(OffRay(ray, p), 1e-3f * (1 + s.z));
        EXPECT_GT(Dot(p - ray.origin, ray.direction), 0);
        // The GL path projects with the matrices: it must land on the same pixel.
        Vector3 ndc = (cam.ProjectionMatrix(float(w) / float(h)) * cam.WorldToCameraMatrix()).MultiplyPoint(p);
        EXPECT_NEAR((ndc.x + 1) * 0.5f * float(w), s.x, 0.01f * w);
        EXPECT_NEAR((1 - ndc.y) * 0.5f * float(h), s.y, 0.01f * h);
      }
      // And the other way: a point along the ray of a screen pixel projects back onto it.
      for (PointerPosition px :
           {PointerPosition{0, 0}, {float(w) / 2, float(h) / 2}, {float(w) * 0.9f, float(h) * 0.2f}}) {
        Ray ray = cam.ScreenPointToRay(px, w, h);
        Vector3 s = cam.WorldToScreenPoint(ray.GetPoint(7.5f), w, h);
        EXPECT_NEAR(s.x, px.x, 1e-2f);
        EXPECT_NEAR(s.y, px.y, 1e-2f);
      }
    }
  }
}

// A portrait scene framed for 9:16 keeps its sides on a taller phone and its height on a
// wider screen: the same world points sit at the same place within the central 9:16 area.
TEST(Camera, MinAspectKeepsTheReferenceFrameInsideEveryScreen) {
  Scene scene;
  Camera& cam = test::AddCamera(scene, {0, 21.5f, -9.5f}, {0, 0, 0.6f});
  cam.fieldOfView = 50;
  cam.minAspect = 9.0f / 16;
  const Vector3 edge{4.5f, 0.5f, -6};  // a field corner near the screen's side
  const Vector3 ref = cam.WorldToScreenPoint(edge, 720, 1280);
  ASSERT_GT(ref.x, 0);
  ASSERT_LT(ref.x, 720);
  for (auto [w, h] : {std::pair{1080, 2340}, {360, 800}, {1280, 720}, {720, 1280}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    // The central area of the 9:16 shape that fits this screen.
    const float boxH = std::min(float(h), float(w) * 16 / 9), boxW = boxH * 9 / 16;
    const Vector3 s = cam.WorldToScreenPoint(edge, w, h);
    EXPECT_NEAR((s.x - (w - boxW) / 2) / boxW, ref.x / 720, 1e-3f);
    EXPECT_NEAR((s.y - (h - boxH) / 2) / boxH, ref.y / 1280, 1e-3f);
  }
  cam.minAspect = 0;  // without it a tall phone crops the sides
  EXPECT_GT(cam.WorldToScreenPoint(edge, 1080, 2340).x, 1080);
}

TEST(Camera, ScreenCentreLooksForwardAndTopOfScreenIsUp) {
  Scene scene;
  Camera& cam = test::AddCamera(scene, {0, 14, -9}, {0, 0, 1});
  Ray centre = cam.ScreenPointToRay({360, 640}, 720, 1280);
  Vector3 forward = cam.GetTransform().Forward();
  EXPECT_NEAR(Dot(centre.direction, forward), 1, 1e-5);
  EXPECT_NEAR(Distance(centre.origin, cam.GetTransform().Position()), cam.nearClipPlane, 1e-4);
  // The far end of the field (+z) is at the top of the screen, +x on the right.
  Vector3 far = cam.WorldToScreenPoint({0, 0, 10}, 720, 1280), near = cam.WorldToScreenPoint({0, 0, -2}, 720, 1280);
  EXPECT_LT(far.y, near.y);
  EXPECT_GT(cam.WorldToScreenPoint({3, 0, 1}, 720, 1280).x, 360);
  EXPECT_LT(cam.WorldToScreenPoint({0, 30, -20}, 720, 1280).z, 0) << "behind the eye";
}

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  Scene scene;
  GameObject& other = scene.CreateObject("other");
  other.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(scene), nullptr) << "untagged cameras are not the main one";

  GameObject& off = scene.CreateObject("off");
  off.SetTag("MainCamera");
  off.AddComponent<Camera>().SetEnabled(false);
  GameObject& on = scene.CreateObject("on");
  on.SetTag("MainCamera");
  Camera& main = on.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(scene), &main);

  on.SetActive(false);
  EXPECT_EQ(Camera::Main(scene), nullptr);
}

}  // namespace
}  // namespace bv
