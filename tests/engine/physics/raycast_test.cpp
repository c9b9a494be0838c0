// Ray casts over the colliders' 3D volumes, as the aim's camera ray and guide line use them.
#include <cmath>
#include <functional>
#include <random>

#include "engine/physics/world_shape.h"
#include "tests/engine/physics/physics_fixture.h"

namespace bv::test {
namespace {

using RaycastTest = PhysicsFixture;

// Compares axis by axis, so a failure names the component that is off. The tolerance bounds each
// axis on its own, not the distance between the two points.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The boxes are made out of distance order, with the nearest second, so neither the first nor the
// last collider created can pass for the nearest. Behind sits on the same line at negative x and
// must not count as a hit.
TEST_F(RaycastTest, NearestOfSeveralIsHit) {
  Box("Far", {7, 0.5f, 0}, {1, 1, 1});
  GameObject& nearest = Box("Near", {3, 0.5f, 0}, {1, 1, 1});
  Box("Middle", {5, 0.5f, 0}, {1, 1, 1});
  Box("Behind", {-3, 0.5f, 0}, {1, 1, 1});
  auto hit = world.Raycast({0, 0.5f, 0}, {2, 0, 0});  // any length of direction
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &nearest);
  EXPECT_EQ(hit->collider, nearest.GetComponent<BoxCollider>());
  ExpectNear(hit->point, {2.5f, 0.5f, 0});
  // The near face is at 3 - 0.5 = 2.5. Distance is in world units: counted in multiples of the (2,
  // 0, 0) passed in, it would be 1.25.
  EXPECT_NEAR(hit->distance, 2.5f, 1e-5f);
  ExpectNear(hit->normal, Vector3::Left());

  // The limits 2.4 and 2.6 lie on either side of the face at 2.5. A zero direction is a plain
  // miss.
  EXPECT_FALSE(world.Raycast({0, 0.5f, 0}, Vector3::Right(), 2.4f)) << "beyond maxDistance";
  EXPECT_TRUE(world.Raycast({0, 0.5f, 0}, Vector3::Right(), 2.6f));
  EXPECT_FALSE(world.Raycast({0, 0.5f, 0}, Vector3::Zero()));
  EXPECT_FALSE(world.Raycast({0, 0.5f, 0}, Vector3::Forward())) << "nothing that way";
}

TEST_F(RaycastTest, EachBoxFaceGivesItsOutwardNormal) {
  GameObject& box = Box("Box", {1, 2, 3}, {2, 4, 6});
  for (Vector3 out :
       {Vector3::Right(), Vector3::Left(), Vector3::Up(), Vector3::Down(), Vector3::Forward(), Vector3::Back()}) {
    SCOPED_TRACE(testing::Message() << out.x << "," << out.y << "," << out.z);
    // Half extents differ on every axis, so a mix-up of axes moves the expected point. Up, for
    // example, gives (1, 2, 3) + (0, 2, 0) = (1, 4, 3).
    Vector3 face = Vector3(1, 2, 3) + Scale(out, {1, 2, 3});
    // Aimed at the face, off its centre, from 10 units out.
    Vector3 offset = Cross(out, {0.3f, 0.2f, 0.1f}) * 0.5f;
    // A cross product with `out` is perpendicular to it, so the offset slides the ray within the
    // face's plane and leaves the distance at 10. For Right it is (0, -0.05, 0.1).
    auto hit = world.Raycast(face + out * 10 + offset, -out);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &box);
    ExpectNear(hit->normal, out);
    ExpectNear(hit->point, face + offset);
    EXPECT_NEAR(hit->distance, 10, 1e-4f);
  }
}

TEST_F(RaycastTest, SphereGivesPointOnItsSurfaceAndRadialNormal) {
  GameObject& g = scene.CreateObject("Sphere");
  g.GetTransform().SetPosition({0, 0.5f, 5});
  g.GetTransform().SetLocalScale({2, 0.5f, 1});  // the largest component sets the radius
  g.AddComponent<SphereCollider>().SetRadius(0.5f);
  // Offset by half the radius, the ray meets the surface at 30 degrees off its axis.
  auto hit = world.Raycast({0.5f, 0.5f, 0}, Vector3::Forward());
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &g);
  // The radius is 0.5 * 2 = 1, so the ray at x = 0.5 meets the surface at 5 - 0.866 = 4.134. With
  // radius 1, the vector from centre to hit point is already the unit normal.
  float z = 5 - std::sqrt(1 - 0.25f);
  ExpectNear(hit->point, {0.5f, 0.5f, z});
  ExpectNear(hit->normal, {0.5f, 0, z - 5});
  EXPECT_FALSE(world.Raycast({1.01f, 0.5f, 0}, Vector3::Forward())) << "passes beside it";
}

TEST_F(RaycastTest, RotatedBoxUnderAScaledParent) {
  GameObject& parent = scene.CreateObject("Spawner");
  parent.GetTransform().SetPosition({0, 0.5f, 0});
  parent.GetTransform().SetLocalScale({2, 1, 0.5f});
  GameObject& box = Box("Brick", {2, 0, 4}, {1, 1, 1}, &parent.GetTransform());  // world (4, 0.5, 2)

  // Unrotated: half extents 1 in x and 0.25 in z.
  auto side = world.Raycast({0, 0.5f, 2}, Vector3::Right());
  ASSERT_TRUE(side);
  ExpectNear(side->point, {3, 0.5f, 2});
  auto front = world.Raycast({4, 0.5f, -5}, Vector3::Forward());
  ASSERT_TRUE(front);
  ExpectNear(front->point, {4, 0.5f, 1.75f});
  ExpectNear(front->normal, Vector3::Back());

  // Turned 45 degrees about y under a uniform scale: its +x face faces (cos 45, 0, -sin 45).
  parent.GetTransform().SetLocalScale({2, 2, 2});
  // The new scale also moves the centre, from (4, 0.5, 2) to (4, 0.5, 8). No step runs between
  // these changes and the next cast, so the cast has to see the transforms as they are now.
  box.GetTransform().SetLocalRotation(Quaternion::Euler(0, 45, 0));
  Vector3 n = Quaternion::Euler(0, 45, 0) * Vector3::Right();
  Vector3 centre(4, 0.5f, 8);
  auto turned = world.Raycast(centre + n * 10, -n);
  ASSERT_TRUE(turned);
  ExpectNear(turned->normal, n);
  EXPECT_NEAR(turned->distance, 10 - 1, 1e-4f);  // half of size 1 times the parent's scale 2
}

// A ray cast first asks a box around the volume; that box must never turn away a ray the
// exact test would let hit. Rays grazing the corners and edges of turned, scaled, thin and
// round volumes give the same answers, to the bit, with the box asked and without.
TEST_F(RaycastTest, TheBoundsNeverTurnAwayARayTheVolumeTakes) {
  GameObject& parent = scene.CreateObject("Parent");
  parent.GetTransform().SetLocalScale({1.5f, 1, 0.75f});
  std::vector<GameObject*> objects = {&Box("Turned", {2, 0.5f, 3}, {1, 1, 2}, &parent.GetTransform()),
                                      &Box("Thin", {-4, 0.5f, 1}, {6, 1, 0.01f}),
                                      &Box("Big", {30, 0, -20}, {40, 2, 40})};
  objects[0]->GetTransform().SetLocalRotation(Quaternion::Euler(20, 37, -11));
  objects[1]->GetTransform().SetLocalRotation(Quaternion::Euler(0, 71, 0));
  GameObject& round = scene.CreateObject("Round");
  round.GetTransform().SetPosition({-2, 0.5f, -6});
  round.AddComponent<SphereCollider>().SetRadius(0.4f);
  objects.push_back(&round);

  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1, 1);
  int hits = 0;
  for (GameObject* g : objects) {
    SCOPED_TRACE(g->Name());
    const Collider& c = *g->GetComponent<Collider>();
    detail::WorldShape exact = detail::ComputeWorldShape(c, detail::ParamsOf(c));
    detail::WorldShape bounded = exact;
    detail::SetBounds(bounded);
    const Vector3 reach = exact.sphere ? Vector3(exact.radius, exact.radius, exact.radius) : exact.half;
    for (int i = 0; i < 4000; ++i) {
      // Aimed at a point near the surface: each local coordinate pushed to its face about
      // half the time, so corners and edges come up often.
      Vector3 local(unit(random), unit(random), unit(random));
      for (float* v : {&local.x, &local.y, &local.z})
        if (unit(random) > 0) *v = std::copysign(1.0f + 1e-5f * unit(random), *v);
      if (exact.sphere) local = local.Normalized() * (1 + 1e-5f * unit(random));
      const Vector3 target = exact.center + exact.rotation * Scale(local, reach);
      const Vector3 from = target + Vector3(unit(random), unit(random) * 0.2f, unit(random)).Normalized() * 50;
      const Vector3 dir = (target - from).Normalized();
      const float maxDistance = unit(random) > -0.5f ? kInfinity : 50 + unit(random) * 0.01f;
      auto a = detail::IntersectRay(exact, from, dir, maxDistance);
      auto b = detail::IntersectRay(bounded, from, dir, maxDistance);
      ASSERT_EQ(a.has_value(), b.has_value()) << i;
      if (!a) continue;
      ++hits;
      EXPECT_EQ(a->distance, b->distance);
      EXPECT_EQ(a->normal, b->normal);
    }
  }
  EXPECT_GT(hits, 4000) << "the rays should meet their volumes about half the time";
}

// The three boxes to be skipped all stand in front of the wall, each for a different reason: its
// layer, its disabled component, its inactive object.
TEST_F(RaycastTest, IgnoredLayerAndSwitchedOffCollidersAreSkipped) {
  GameObject& ignored = Box("Ball", {2, 0.5f, 0}, {1, 1, 1});
  ignored.GetComponent<BoxCollider>()->SetLayer(kIgnoreRaycastLayer);
  GameObject& off = Box("Off", {4, 0.5f, 0}, {1, 1, 1});
  off.GetComponent<BoxCollider>()->SetEnabled(false);
  GameObject& inactive = Box("Inactive", {6, 0.5f, 0}, {1, 1, 1});
  inactive.SetActive(false);
  GameObject& wall = Box("Wall", {8, 0.5f, 0}, {1, 1, 1});

  auto hit = Raycast(scene, {0, 0.5f, 0}, Vector3::Right());
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &wall);
  // The free function leaves the ignored layer out only by its default mask; asked for all layers,
  // it returns the box at x = 2.
  auto all = Raycast(scene, {0, 0.5f, 0}, Vector3::Right(), kInfinity, kAllLayers);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->object, &ignored);
  // An explicit mask works the same way on the world itself. The wall is in the default layer, so
  // the hit passes over the box in the other layer.
  auto onlyWallLayer = world.Raycast({0, 0.5f, 0}, Vector3::Right(), kInfinity, LayerBit(kDefaultLayer));
  ASSERT_TRUE(onlyWallLayer);
  EXPECT_EQ(onlyWallLayer->object, &wall);
}

TEST_F(RaycastTest, RayStartingInsideAColliderPassesThroughIt) {
  Box("Around", {0, 0.5f, 0}, {2, 2, 2});
  GameObject& beyond = Box("Beyond", {5, 0.5f, 0}, {1, 1, 1});
  GameObject& sphere = scene.CreateObject("Sphere");
  sphere.GetTransform().SetPosition({0, 0.5f, -0.3f});
  sphere.AddComponent<SphereCollider>();
  // Both origins are inside Around and within 0.3 of the sphere's centre. The second ray, at z =
  // -0.5, runs exactly along Beyond's side, and that still counts as a hit.
  for (Vector3 origin : {Vector3(0, 0.5f, 0), Vector3(0.2f, 0.5f, -0.5f)}) {
    auto hit = world.Raycast(origin, Vector3::Right());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &beyond);
  }
  // From a hit point, along the reflected direction: the guide line's second ray.
  auto first = world.Raycast({5, 0.5f, 3}, {0, 0, -1});
  ASSERT_TRUE(first);
  // The first hit is at (5, 0.5, 0.5) with normal +z, so the reflected ray heads for +x and +z,
  // away from the box it starts on.
  auto bounce = world.Raycast(first->point, Reflect(Vector3(0.3f, 0, -1).Normalized(), first->normal));
  EXPECT_FALSE(bounce) << "the bounce ray left from the surface must not hit it again";
}

// Ray casts keep the colliders' bounds from one cast to the next while nothing changes; a
// change of any kind between two casts, with no physics step between them, must be seen.
TEST_F(RaycastTest, AChangeBetweenTwoCastsIsSeenWithoutAStep) {
  GameObject& parent = scene.CreateObject("Parent");
  GameObject& near = Box("Near", {0, 0.5f, 20}, {1, 1, 1}, &parent.GetTransform());
  GameObject& far = Box("Far", {8, 0.5f, 0}, {1, 1, 1});
  Ticks(1);
  auto* box = near.GetComponent<BoxCollider>();
  auto nearest = [&] {
    auto hit = world.Raycast({0, 0.5f, 0}, Vector3::Right());
    return hit ? hit->object : nullptr;
  };
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"moved into the ray",
       [&] {
         near.GetTransform().SetLocalPosition({4, 0.5f, 0});
       }},
      {"shrunk off it",
       [&] {
         box->SetSize({1, 1, 0.01f});
         near.GetTransform().SetLocalPosition({4, 0.5f, 0.3f});
       }},
      {"grown onto it",
       [&] {
         box->SetSize({1, 1, 1});
       }},
      {"its parent moved it away",
       [&] {
         parent.GetTransform().SetPosition({0, 0, 30});
       }},
      {"its parent moved it back",
       [&] {
         parent.GetTransform().SetPosition({0, 0, 0});
       }},
      {"an ignored layer", [&] { box->SetLayer(kIgnoreRaycastLayer); }},
      {"a cast layer again", [&] { box->SetLayer(kDefaultLayer); }},
      {"switched off", [&] { box->SetEnabled(false); }},
      {"switched on", [&] { box->SetEnabled(true); }},
      {"a new collider nearer",
       [&] {
         Box("Newer", {2, 0.5f, 0}, {1, 1, 1});
       }},
  };
  const char* expected[] = {"Near", "Far", "Near", "Far", "Near", "Far", "Near", "Far", "Near", "Newer"};
  EXPECT_EQ(nearest(), &far);
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(changes[i].first);
    EXPECT_EQ(nearest(), nearest()) << "the same answer twice while nothing changes";
    changes[i].second();
    GameObject* hit = nearest();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Name(), expected[i]);
  }
}

// The grid the casts walk only spares them colliders out of the ray's way: every cast gives
// what asking every collider in registration order gives, to the bit, whatever the ray's
// start (inside the grid, outside it, on a cell's edge), heading (along an axis, straight
// down, nearly so, slanted) and length, among turned, thin, huge, far-off, overlapping and
// tied colliders.
TEST_F(RaycastTest, TheGridGivesWhatAskingEveryColliderGives) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(-1, 1);
  std::vector<GameObject*> objects;
  for (int i = 0; i < 120; ++i) {
    const Vector3 at(6 * unit(random), 0.5f + 0.3f * unit(random), 14 * unit(random));
    if (i % 5 == 0) {
      GameObject& g = scene.CreateObject("Round");
      g.GetTransform().SetPosition(at);
      g.AddComponent<SphereCollider>().SetRadius(0.2f + 0.2f * unit(random));
      objects.push_back(&g);
      continue;
    }
    GameObject& g = Box("Box", at, {0.5f + 0.4f * unit(random), 1, 0.5f + 0.4f * unit(random)});
    if (i % 3 == 0) g.GetTransform().SetLocalRotation(Quaternion::Euler(0, 90 * unit(random), 0));
    if (i % 7 == 0) g.GetTransform().SetLocalRotation(Quaternion::Euler(15 * unit(random), 40, 10 * unit(random)));
    objects.push_back(&g);
  }
  objects.push_back(&Box("Twin A", {12, 0.5f, 1}, {1, 1, 1}));  // the same volume twice: ties
  objects.push_back(&Box("Twin B", {12, 0.5f, 1}, {1, 1, 1}));
  objects.push_back(&Box("Wall", {-6.5f, 0.5f, 0}, {0.5f, 1, 30}));
  objects.push_back(&Box("Ground", {0, -0.05f, 0}, {12, 0.1f, 30}));
  objects.push_back(&Box("Sky", {0, 40, 0}, {4e7f, 1, 4e7f}));  // bounds too large for any grid
  objects.push_back(&Box("Parked", {3000, 0.5f, -2000}, {1, 1, 1}));  // far from the rest
  objects[5]->GetComponent<Collider>()->SetLayer(3);

  auto everyCollider = [&](Vector3 from, Vector3 dir, float maxDistance, uint32_t mask) {
    std::optional<detail::RayEntry> best;
    GameObject* hit = nullptr;
    for (GameObject* g : objects) {
      const Collider& c = *g->GetComponent<Collider>();
      if (!(mask & LayerBit(c.Layer()))) continue;
      detail::WorldShape shape = detail::ComputeWorldShape(c, detail::ParamsOf(c));
      detail::SetBounds(shape);
      auto entry = detail::IntersectRay(shape, from, dir, maxDistance);
      if (entry && (!best || entry->distance < best->distance)) best = entry, hit = g;
    }
    return std::make_pair(best, hit);
  };
  const Vector3 headings[] = {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {1e-7f, -1, 0}, {0.3f, -1, 0.2f}, {0, 0, 1}};
  int hits = 0;
  for (int i = 0; i < 6000; ++i) {
    Vector3 from(14 * unit(random), 0.5f + 2 * unit(random), 20 * unit(random));
    if (i % 11 == 0) from.x = std::round(from.x);  // on a cell edge as often as chance allows
    Vector3 dir = i % 4 == 0 ? headings[(i / 4) % 6] : Vector3(unit(random), 0.3f * unit(random), unit(random));
    dir = dir.Normalized();
    if (dir == Vector3::Zero()) continue;
    const float maxDistance = i % 3 == 0 ? kInfinity : 40 * (1 + unit(random));
    const uint32_t mask = i % 5 == 0 ? ~LayerBit(3) : kDefaultRaycastLayers;
    auto got = Raycast(scene, from, dir, maxDistance, mask);
    auto [want, wantHit] = everyCollider(from, dir.Normalized(), maxDistance, mask);  // as a cast takes it
    ASSERT_EQ(got.has_value(), want.has_value()) << i;
    if (!got) continue;
    ++hits;
    ASSERT_EQ(got->object, wantHit) << i;
    ASSERT_EQ(got->distance, want->distance) << i;
    ASSERT_EQ(got->normal, want->normal) << i;
  }
  EXPECT_GT(hits, 1500);
  EXPECT_EQ(Raycast(scene, {12, 0.5f, -3}, Vector3::Forward())->object->Name(), "Twin A");
  EXPECT_EQ(Raycast(scene, {2990, 0.5f, -2000}, Vector3::Right())->object->Name(), "Parked");
}

// The fixture's world is installed in `scene`, not in `bare`, so the free function finds no world
// to ask and returns an empty result although a collider exists.
TEST_F(RaycastTest, WithoutAWorldTheFreeFunctionMisses) {
  Scene bare;
  bare.CreateObject("Wall").AddComponent<BoxCollider>();
  EXPECT_FALSE(Raycast(bare, {0, 0, -5}, Vector3::Forward()));
}

}  // namespace
}  // namespace bv::test
