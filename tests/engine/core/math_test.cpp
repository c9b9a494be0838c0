/*
 * Pins down the conventions of the colour, vector and quaternion helpers with worked values: what
 * counts as equal or as zero length, which way a positive turn goes and what range returned angles
 * have. Computed vectors go through ExpectNear, which allows a small error on each axis.
 */
#include <gtest/gtest.h>

#include "engine/core/color.h"
#include "engine/core/quaternion.h"

namespace bv {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Color, EqualityIsExactForEightBitChannelsAlphaIncluded) {
  Color red(1, 0, 0, 1);
  EXPECT_EQ(red, Color(1, 0, 0, 1));
  // One 8-bit step, 1/255 or about 0.004, must already tell two colours apart, in alpha as in red.
  EXPECT_NE(red, Color(254 / 255.0f, 0, 0, 1));
  EXPECT_NE(red, Color(1, 0, 0, 254 / 255.0f));
  // Differences far below one 8-bit step still count as equal.
  EXPECT_EQ(red, Color(1 - 1e-6f, 0, 0, 1));
  // The mean of the three colour channels, (1 + 0 + 0) / 3; an alpha of 0 does not lower it.
  EXPECT_FLOAT_EQ(Color(1, 0, 0, 0).Brightness(), 1.0f / 3.0f);
}

TEST(Color, ContrastRatioRunsFromOneToTwentyOneEitherWayRound) {
  EXPECT_NEAR(ContrastRatio(Color::Black(), Color::White()), 21.0f, 1e-3f);
  EXPECT_NEAR(ContrastRatio(Color::White(), Color::Black()), 21.0f, 1e-3f);
  EXPECT_NEAR(ContrastRatio(Color(0.3f, 0.6f, 0.2f), Color(0.3f, 0.6f, 0.2f)), 1.0f, 1e-6f);
  // Mid grey #777777 on white is the textbook 4.48:1, just short of what text wants; green
  // weighs far more than blue for the eye.
  EXPECT_NEAR(ContrastRatio(Color(0x77 / 255.0f, 0x77 / 255.0f, 0x77 / 255.0f), Color::White()), 4.48f, 0.01f);
  EXPECT_GT(Color(0, 1, 0).RelativeLuminance(), 5 * Color(0, 0, 1).RelativeLuminance());
}

TEST(Vector3, NormalisingATinyVectorGivesZero) {
  EXPECT_EQ(Vector3(1e-5f, 0, 0).Normalized(), Vector3::Zero());
  EXPECT_EQ(Vector3(0, 0, 0).Normalized(), Vector3::Zero());
  // This vector's length is 5e-5 and it is still scaled to length 1, while 1e-5 above gives zero,
  // so the cut-off lies between the two.
  ExpectNear(Vector3(3e-5f, 0, 4e-5f).Normalized(), {0.6f, 0, 0.8f});
  ExpectNear(Reflect({1, 0, -1}, {0, 0, 1}), {1, 0, 1});
  // Turning the normal round changes nothing: in v - 2(v·n)n its sign cancels, so both calls give
  // (1, 0, 1).
  ExpectNear(Reflect({1, 0, -1}, {0, 0, -1}), {1, 0, 1});
}

TEST(Quaternion, PositiveTurnAboutUpTakesForwardTowardsRight) {
  ExpectNear(Quaternion::AngleAxis(90, Vector3::Up()) * Vector3::Forward(), Vector3::Right());
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
}

TEST(Quaternion, LookRotationPointsForwardWithWorldUp) {
  struct Case { Vector3 dir; };
  for (Vector3 d : {Vector3(1, 0, 1), Vector3(-3, 0, 0.5f), Vector3(0, 0, -1), Vector3(0.2f, 0.5f, 1)}) {
    Quaternion q = Quaternion::LookRotation(d);
    ExpectNear(q * Vector3::Forward(), d.Normalized());
    EXPECT_NEAR((q * Vector3::Right()).y, 0.0f, 1e-5f) << "no roll";
  }
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
  // Straight up still gives a valid rotation looking up.
  ExpectNear(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up());
}

TEST(Quaternion, EulerAnglesRoundTripInDegrees) {
  const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 0, 0}, {0, 350, 350}, {80, 200, 5}, {300, 45, 180}};
  for (Vector3 e : cases) {
    Quaternion q = Quaternion::Euler(e);
    Vector3 back = q.EulerAngles();
    // The rotations are compared, not the angles, because different angle triples can stand for
    // the same rotation.
    EXPECT_LT(Angle(Quaternion::Euler(back), q), 0.01f) << e.x << "," << e.y << "," << e.z;
    for (float c : {back.x, back.y, back.z}) {
      EXPECT_GE(c, 0.0f);
      EXPECT_LT(c, 360.0f);
    }
  }
  ExpectNear(Quaternion::Euler(10, 20, 30).EulerAngles(), {10, 20, 30}, 1e-3f);
}

}  // namespace
}  // namespace bv
