#pragma once
// Inside the physics world, shared by its parts: the registry of colliders and the sync of
// their bodies (physics_sync.cpp), the contacts and their dispatch (physics_contacts.cpp),
// the ray casts (physics_raycast.cpp) and the step that runs them (physics_world.cpp).
// Only those files include it.
#include <box2d/box2d.h>

#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/object_ref.h"
#include "engine/physics/box2d_calls.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/world_shape.h"
#include "engine/scene/transform.h"

namespace bv {
namespace detail {

inline constexpr uint64_t kStale = ~uint64_t{0};

enum class BodyKind : uint8_t { Static, Kinematic, Dynamic };

// One registered collider. `collider` is null once it was unregistered; the slot is freed
// at the next step, after its body (and so its contacts) are gone.
struct Slot {
  Collider* collider = nullptr;
  Transform* transform = nullptr;  // the collider's; its MirrorTag leads to this slot
  ObjectRef<GameObject> object;
  uint32_t serial = 0;
  int layer = kDefaultLayer;
  bool rebuild = true;  // body kind or existence must be decided afresh
  BodyKind kind = BodyKind::Static;
  Rigidbody* rigidbody = nullptr;  // valid while !rebuild
  b2Body* body = nullptr;
  b2Fixture* fixture = nullptr;
  detail::Footprint footprint;  // of `fixture`
  uint64_t bodyChain = kStale;  // transform chain count the body last matched
  detail::ShapeParams bodyParams;
  // Cache for ray casts and body sync, valid for (shapeChain, shapeParams).
  detail::WorldShape shape;
  uint64_t shapeChain = kStale;
  detail::ShapeParams shapeParams;
  int32_t nextOnTransform = -1;  // the next slot of the same transform (its MirrorTag heads them)
};

// One touching pair of colliders, sides ordered by registration serial. The normal points
// from side 0 towards side 1; surface[s] holds the points on side s's surface.
struct Pair {
  std::array<ObjectRef<GameObject>, 2> object;
  b2Contact* contact = nullptr;  // while touching; Box2D keeps it alive until EndContact
  bool flip = false;             // Box2D's fixture A is side 1
  bool wasTouching = false;      // at the last dispatch
  bool touching = false;
  int begins = 0, ends = 0;  // events during this step
  int pointCount = 0;
  std::array<std::array<b2Vec2, b2_maxManifoldPoints>, 2> surface{};
  b2Vec2 normal{0, 0};
};

enum class ContactEvent { Begin, Stay, End };

}  // namespace detail

struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter {
  explicit Impl(PhysicsWorld& owner);
  void NewWorld();

  PhysicsWorld& self;
  Scene* scene = nullptr;
  std::unique_ptr<b2World> world;
  std::vector<detail::Slot> slots;
  std::vector<uint32_t> freeSlots;
  std::vector<uint32_t> pendingRemoval;
  // One bit a slot: to be looked at by the next step. Set for slots whose transform (or one
  // up its chain) or collider changed, or whose body must be decided afresh; kept set for
  // slots with a rigidbody, which the step reads and pushes every time.
  std::vector<uint64_t> visit;
  using PairMap = std::map<uint64_t, detail::Pair>;
  PairMap pairs;                               // ordered: dispatch follows registration order
  std::vector<PairMap::node_type> spareNodes;  // ended pairs' nodes, so contacts do not allocate
  std::array<uint32_t, kLayerCount> collideMask{};
  bool filtersDirty = false;
  float playPlaneY = 0;
  uint32_t nextSerial = 1;
  bool stepping = false;
  bool startAfresh = false;
  Contact contact;  // reused by every dispatch, so points need no allocation per call
  // Ray casts come many to a frame (the bot traces hundreds of paths at once), so they keep
  // every collider's bounds in one list while no transform and no collider has changed:
  // `shapeEpoch` counts collider changes, Transform::TouchCount the transforms'.
  struct RayCandidate {
    Vector3 boundsMin, boundsMax;
    uint32_t layerBit;
    uint32_t slot;
  };
  std::vector<RayCandidate> rayCandidates;
  // The candidates again, in a grid of square cells over the ground plane (x-z), each cell
  // listing those whose bounds, a margin larger, reach into it: a ray asks the cells it
  // crosses, nearest first, and stops once a hit lies before the next cell.
  struct RayGrid {
    float x0 = 0, z0 = 0, cell = 1, margin = 0;
    int nx = 0, nz = 0;
    std::vector<uint32_t> start;       // nx * nz + 1 offsets into `items`
    std::vector<uint32_t> items;       // candidate indices
    std::vector<uint32_t> everywhere;  // candidates without finite bounds: asked by every ray
    std::vector<uint32_t> seen;        // per candidate, the last ray that asked it
    uint32_t ray = 0;
  } rayGrid;
  uint64_t shapeEpoch = 0;
  uint64_t rayCandidatesEpoch = ~uint64_t{0}, rayCandidatesTouches = 0;
  Box2DCalls* record = nullptr;  // see PhysicsWorld::RecordBox2DCalls
  Box2DCalls* recordFromNewWorld = nullptr;

  // --- Registry and body sync (physics_sync.cpp) ------------------------------------

  void Register(Collider& c);
  void MarkTree(const Transform& t);
  bool AllMarked(const Transform& t) const;  // every slot on t itself
  void Unlink(detail::Slot& s, int32_t index);
  void Unregister(Collider& c);
  void RemovePending();
  void DestroyBody(detail::Slot& s);
  void CreateFixture(detail::Slot& s, const detail::Footprint& f);
  void CreateBody(detail::Slot& s, const detail::WorldShape& w);
  Rigidbody* FindRigidbody(const Collider& c) const;
  bool KindChanged(const detail::Slot& s) const;
  void Follow(detail::Slot& s, const detail::WorldShape& w);
  void SyncSlot(detail::Slot& s);
  void PushRigidbody(detail::Slot& s);
  void ReadBack(detail::Slot& s);
  void SyncMarked();
  void ReadBackMarked();

  void Mark(uint32_t index) {
    visit[index / 64] |= uint64_t{1} << (index % 64);
    ++shapeEpoch;
  }
  void Unmark(uint32_t index) { visit[index / 64] &= ~(uint64_t{1} << (index % 64)); }
  bool IsMarked(uint32_t index) const { return (visit[index / 64] >> (index % 64)) & 1; }

  detail::Slot* SlotOf(b2Fixture* f) { return &slots[f->GetUserData().pointer]; }

  // --- World shapes -----------------------------------------------------------------

  const detail::WorldShape& ShapeOf(detail::Slot& s, uint64_t chain, const detail::ShapeParams& params) {
    if (chain != s.shapeChain || !(params == s.shapeParams)) {
      s.shape = detail::ComputeWorldShape(*s.collider, params);
      s.shapeChain = chain;
      s.shapeParams = params;
    }
    return s.shape;
  }

  const detail::WorldShape& ShapeOf(detail::Slot& s) {
    return ShapeOf(s, s.collider->GetTransform().ChainChangeCount(), detail::ParamsOf(*s.collider));
  }

  void Halt(detail::Slot& s) {
    b2Body& body = *s.body;
    if (body.GetLinearVelocity().LengthSquared() > 0 || body.GetAngularVelocity() != 0) {
      body.SetLinearVelocity(b2Vec2(0, 0));
      body.SetAngularVelocity(0);
      if (record) {
        record->SetLinearVelocity(s.body, b2Vec2(0, 0));
        record->SetAngularVelocity(s.body, 0);
      }
    }
  }

  // In slot order, as a walk over every slot would: Box2D sees its calls in the same order.
  template <class F>
  void ForEachMarked(F&& f) {
    for (size_t word = 0; word < visit.size(); ++word)
      for (uint64_t bits = visit[word]; bits; bits &= bits - 1)
        f(static_cast<uint32_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits))));
  }

  // --- Contacts (physics_contacts.cpp) -------------------------------------------------

  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  void BeginContact(b2Contact* c) override;
  detail::Pair& FindOrAddPair(uint64_t key);
  void EndContact(b2Contact* c) override;
  static void CapturePoints(detail::Pair& p, b2Contact& c);
  void Dispatch();
  void Deliver(const detail::Pair& p, detail::ContactEvent event);
  void FillPoints(const detail::Pair& p, int side, detail::ContactEvent event, float height);
  void DeliverTo(GameObject& g, detail::ContactEvent event);

  // Box2D leaves contacts between resting bodies alone; so do we (no stay for them).
  static bool IsUpdated(b2Contact& c) {
    return c.GetFixtureA()->GetBody()->IsAwake() || c.GetFixtureB()->GetBody()->IsAwake();
  }

  // --- Ray casts (physics_raycast.cpp) -------------------------------------------------

  void ListRayCandidates();
  void GridRayCandidates();
  void RayTest(uint32_t candidate, Vector3 origin, Vector3 dir, float maxDistance, uint32_t layerMask,
               std::optional<RaycastHit>& best, uint32_t& bestSerial);
  std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask);

  // --- Step (physics_world.cpp) ------------------------------------------------------

  void Step();
  void Rebuild();
};

}  // namespace bv
