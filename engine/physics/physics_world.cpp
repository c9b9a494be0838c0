#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object_ref.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/world_shape.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace bv {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr uint64_t kStale = ~uint64_t{0};
constexpr float kDegToRad = 0.017453292519943295f;
// Code that reads a body back and writes it again round-trips through the parent's
// inverse transform; closer than this counts as the same place.
constexpr float kTeleportDistanceSq = 1e-10f;
constexpr float kTeleportAngle = 1e-5f;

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

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t{a} << 32) | b;
}

float WrapRadians(float a) {
  while (a > b2_pi) a -= 2 * b2_pi;
  while (a < -b2_pi) a += 2 * b2_pi;
  return a;
}

// Box2D's angle for a yaw about world y: +z towards +x is clockwise in Box2D's (x, y=z). A
// centred circle's body keeps angle 0, so Box2D never works out a sine and cosine for it.
float BodyAngle(const detail::WorldShape& s) { return s.footprint.TurnsAlike() ? 0 : -s.yaw * kDegToRad; }
b2Vec2 BodyPosition(const detail::WorldShape& s) { return {s.position.x, s.position.z}; }

enum class ContactEvent { Begin, Stay, End };

}  // namespace

struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter {
  explicit Impl(PhysicsWorld& owner) : self(owner) {
    NewWorld();
    collideMask.fill(kAllLayers);
  }

  void NewWorld() {
    world = std::make_unique<b2World>(b2Vec2(0, 0));
    world->SetContactListener(this);
    world->SetContactFilter(this);
    world->SetContinuousPhysics(true);
  }

  PhysicsWorld& self;
  Scene* scene = nullptr;
  std::unique_ptr<b2World> world;
  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
  std::vector<uint32_t> pendingRemoval;
  // One bit a slot: to be looked at by the next step. Set for slots whose transform (or one
  // up its chain) or collider changed, or whose body must be decided afresh; kept set for
  // slots with a rigidbody, which the step reads and pushes every time.
  std::vector<uint64_t> visit;
  using PairMap = std::map<uint64_t, Pair>;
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
  uint64_t shapeEpoch = 0;
  uint64_t rayCandidatesEpoch = ~uint64_t{0}, rayCandidatesTouches = 0;

  // --- Registry ---------------------------------------------------------------------

  void Register(Collider& c) {
    assert(c.Layer() >= 0 && c.Layer() < kLayerCount && "a collider's layer is 0..31");
    uint32_t index;
    if (!freeSlots.empty()) {
      index = freeSlots.back();
      freeSlots.pop_back();
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.emplace_back();
      if (visit.size() * 64 < slots.size()) visit.push_back(0);
    }
    Slot& s = slots[index];
    s = Slot{};
    s.collider = &c;
    Transform& t = c.GetGameObject().GetTransform();
    s.transform = &t;
    s.nextOnTransform = t.MirrorTag();
    t.SetMirrorTag(static_cast<int32_t>(index));
    s.object = ObjectRef<GameObject>(&c.GetGameObject());
    s.serial = nextSerial++;
    s.layer = c.Layer();
    c.link_.world = &self;
    c.link_.slot = static_cast<int>(index);
    Mark(index);
  }

  void Mark(uint32_t index) {
    visit[index / 64] |= uint64_t{1} << (index % 64);
    ++shapeEpoch;
  }
  void Unmark(uint32_t index) { visit[index / 64] &= ~(uint64_t{1} << (index % 64)); }

  // Marks the slots of a changed transform and of everything below it, whose chain it is.
  void MarkTree(const Transform& t) {
    for (int32_t i = t.MirrorTag(); i >= 0; i = slots[static_cast<size_t>(i)].nextOnTransform)
      Mark(static_cast<uint32_t>(i));
    for (const Transform* child : t.Children()) MarkTree(*child);
  }

  void Unlink(Slot& s, int32_t index) {
    Transform& t = *s.transform;
    if (t.MirrorTag() == index) {
      t.SetMirrorTag(s.nextOnTransform);
      return;
    }
    for (int32_t i = t.MirrorTag(); i >= 0;) {
      Slot& before = slots[static_cast<size_t>(i)];
      if (before.nextOnTransform == index) {
        before.nextOnTransform = s.nextOnTransform;
        return;
      }
      i = before.nextOnTransform;
    }
  }

  void Unregister(Collider& c) {
    assert(c.link_.world == &self && "a collider unregisters from the world it joined");
    Slot& s = slots[static_cast<size_t>(c.link_.slot)];
    pendingRemoval.push_back(static_cast<uint32_t>(c.link_.slot));
    Unlink(s, c.link_.slot);  // the transform may be gone by the next step
    ++shapeEpoch;
    s.collider = nullptr;
    s.rigidbody = nullptr;
    c.link_ = {};
  }

  void RemovePending() {
    for (uint32_t index : pendingRemoval) {
      DestroyBody(slots[index]);  // Box2D reports the end of its contacts here
      slots[index] = Slot{};
      Unmark(index);
      freeSlots.push_back(index);
    }
    pendingRemoval.clear();
  }

  Slot* SlotOf(b2Fixture* f) { return &slots[f->GetUserData().pointer]; }

  // --- World shapes -----------------------------------------------------------------

  const detail::WorldShape& ShapeOf(Slot& s, uint64_t chain, const detail::ShapeParams& params) {
    if (chain != s.shapeChain || !(params == s.shapeParams)) {
      s.shape = detail::ComputeWorldShape(*s.collider, params);
      s.shapeChain = chain;
      s.shapeParams = params;
    }
    return s.shape;
  }

  const detail::WorldShape& ShapeOf(Slot& s) {
    return ShapeOf(s, s.collider->GetTransform().ChainChangeCount(), detail::ParamsOf(*s.collider));
  }

  // --- Bodies -----------------------------------------------------------------------

  void DestroyBody(Slot& s) {
    if (!s.body) return;
    world->DestroyBody(s.body);
    s.body = nullptr;
    s.fixture = nullptr;
  }

  void CreateFixture(Slot& s, const detail::Footprint& f) {
    b2FixtureDef def;
    b2PolygonShape box;
    b2CircleShape circle;
    if (f.circle) {
      circle.m_p.Set(f.offsetX, f.offsetY);
      circle.m_radius = f.radius;
      def.shape = &circle;
    } else {
      // Box2D rounds polygons by a skin; shrink the core by it so the outside matches
      // the box that ray casts see.
      float skin = std::min(b2_polygonRadius, 0.5f * std::min(f.halfX, f.halfY));
      box.SetAsBox(f.halfX - skin, f.halfY - skin, b2Vec2(f.offsetX, f.offsetY), 0);
      box.m_radius = skin;
      def.shape = &box;
    }
    def.density = 1;
    def.friction = 0;
    def.restitution = 1;
    // Any approach bounces: Box2D's default would make slow balls land inelastically.
    def.restitutionThreshold = 0;
    def.userData.pointer = static_cast<uintptr_t>(&s - slots.data());
    s.fixture = s.body->CreateFixture(&def);
    s.footprint = f;
  }

  void CreateBody(Slot& s, const detail::WorldShape& w) {
    b2BodyDef def;
    def.type = s.kind == BodyKind::Dynamic     ? b2_dynamicBody
               : s.kind == BodyKind::Kinematic ? b2_kinematicBody
                                               : b2_staticBody;
    def.position = BodyPosition(w);
    def.angle = BodyAngle(w);
    def.fixedRotation = true;
    def.bullet = s.kind == BodyKind::Dynamic;
    def.gravityScale = 0;
    if (s.kind == BodyKind::Dynamic) {
      def.allowSleep = false;  // only Rigidbody::Sleep puts a ball to sleep
      def.awake = !s.rigidbody->sleeping_;
      Vector3 v = s.rigidbody->velocity_;
      def.linearVelocity.Set(v.x, v.z);
      s.rigidbody->velocityPending_ = s.rigidbody->sleepPending_ = false;
    }
    s.body = world->CreateBody(&def);
    CreateFixture(s, w.footprint);
  }

  Rigidbody* FindRigidbody(const Collider& c) const {
    Rigidbody* rb = c.GetComponent<Rigidbody>();
    return rb && rb->IsActiveAndEnabled() ? rb : nullptr;
  }

  bool KindChanged(const Slot& s) const {
    if (!s.rigidbody) return false;
    return (s.rigidbody->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic) != s.kind;
  }

  // Moves an existing body to where code put its collider.
  void Follow(Slot& s, const detail::WorldShape& w) {
    b2Vec2 target = BodyPosition(w);
    float angle = BodyAngle(w);
    b2Vec2 at = s.body->GetPosition();
    float turn = WrapRadians(angle - s.body->GetAngle());
    if (s.kind == BodyKind::Kinematic) {
      // Moving by velocity lets Box2D sweep the body and push balls out of its way.
      s.body->SetLinearVelocity((1.0f / kTickSeconds) * (target - at));
      s.body->SetAngularVelocity(turn / kTickSeconds);
      return;
    }
    // A ball that only turned its heading must not be teleported, or Box2D restarts its
    // sweep and looks for new contacts.
    if ((target - at).LengthSquared() > kTeleportDistanceSq || std::fabs(turn) > kTeleportAngle)
      s.body->SetTransform(target, angle);
  }

  void SyncSlot(Slot& s) {
    Collider& c = *s.collider;
    uint64_t chain = s.transform->ChainChangeCount();
    detail::ShapeParams params = detail::ParamsOf(c);
    if (!s.rebuild && KindChanged(s)) s.rebuild = true;  // rigidbody is stale while rebuild
    bool moved = s.rebuild || chain != s.bodyChain || !(params == s.bodyParams);
    if (c.Layer() != s.layer) {
      assert(c.Layer() >= 0 && c.Layer() < kLayerCount && "a collider's layer is 0..31");
      s.layer = c.Layer();
      if (s.fixture) s.fixture->Refilter();
    }
    if (!moved) {
      if (s.body && s.kind == BodyKind::Kinematic) Halt(*s.body);
      PushRigidbody(s);
      return;
    }
    const detail::WorldShape& w = ShapeOf(s, chain, params);
    s.bodyChain = chain;
    s.bodyParams = params;
    if (s.rebuild) {
      DestroyBody(s);
      s.rigidbody = FindRigidbody(c);
      s.kind = !s.rigidbody ? BodyKind::Static : s.rigidbody->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
      s.rebuild = false;
    }
    bool simulated = w.top > playPlaneY && !w.footprint.IsDegenerate();
    if (!simulated) {
      DestroyBody(s);
      return;
    }
    if (!s.body) {
      CreateBody(s, w);
      return;
    }
    if (!(w.footprint == s.footprint)) {
      s.body->DestroyFixture(s.fixture);
      CreateFixture(s, w.footprint);
    }
    Follow(s, w);
    PushRigidbody(s);
  }

  static void Halt(b2Body& body) {
    if (body.GetLinearVelocity().LengthSquared() > 0 || body.GetAngularVelocity() != 0) {
      body.SetLinearVelocity(b2Vec2(0, 0));
      body.SetAngularVelocity(0);
    }
  }

  // What code asked of a dynamic body since the last step.
  void PushRigidbody(Slot& s) {
    if (!s.body || s.kind != BodyKind::Dynamic) return;
    Rigidbody& rb = *s.rigidbody;
    if (rb.sleepPending_) s.body->SetAwake(!rb.sleeping_);
    if (rb.velocityPending_) s.body->SetLinearVelocity(b2Vec2(rb.velocity_.x, rb.velocity_.z));
    rb.sleepPending_ = rb.velocityPending_ = false;
  }

  void ReadBack(Slot& s) {
    Rigidbody& rb = *s.rigidbody;
    bool awake = s.body->IsAwake();
    b2Vec2 v = s.body->GetLinearVelocity();
    rb.velocity_ = awake ? Vector3(v.x, 0, v.y) : Vector3::Zero();
    rb.sleeping_ = !awake;
    if (!awake) return;
    Transform& t = s.collider->GetTransform();
    b2Vec2 p = s.body->GetPosition();
    Vector3 at = t.Position();
    if (at.x != p.x || at.z != p.y) t.SetPosition({p.x, at.y, p.y});
    s.bodyChain = t.ChainChangeCount();
  }

  // --- Layer filter (Box2D's own filter bits are too narrow for 32 layers) ------------

  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    int la = SlotOf(a)->layer, lb = SlotOf(b)->layer;
    return (collideMask[static_cast<size_t>(la)] & LayerBit(lb)) != 0;
  }

  // --- Contact recording (inside Box2D: record only, never touch the world) --------

  void BeginContact(b2Contact* c) override {
    Slot* a = SlotOf(c->GetFixtureA());
    Slot* b = SlotOf(c->GetFixtureB());
    bool flip = a->serial > b->serial;
    Pair& p = FindOrAddPair(PairKey(a->serial, b->serial));
    if (!p.object[0].IsSet()) {
      p.object[0] = flip ? b->object : a->object;
      p.object[1] = flip ? a->object : b->object;
    }
    p.contact = c;
    p.flip = flip;
    p.touching = true;
    ++p.begins;
    // Captured now: a ball that bounced during the step has left the spot by its end.
    CapturePoints(p, *c);
  }

  Pair& FindOrAddPair(uint64_t key) {
    auto it = pairs.find(key);
    if (it != pairs.end()) return it->second;
    if (spareNodes.empty()) return pairs.emplace(key, Pair{}).first->second;
    PairMap::node_type node = std::move(spareNodes.back());
    spareNodes.pop_back();
    node.key() = key;
    node.mapped() = Pair{};
    return pairs.insert(std::move(node)).position->second;
  }

  void EndContact(b2Contact* c) override {
    Slot* a = SlotOf(c->GetFixtureA());
    Slot* b = SlotOf(c->GetFixtureB());
    auto it = pairs.find(PairKey(a->serial, b->serial));
    if (it == pairs.end()) return;
    it->second.touching = false;
    it->second.contact = nullptr;
    ++it->second.ends;
  }

  // Box2D gives the midpoint between the two surfaces and their separation along the
  // normal; the surface points follow from those.
  static void CapturePoints(Pair& p, b2Contact& c) {
    b2WorldManifold wm;
    c.GetWorldManifold(&wm);
    p.pointCount = c.GetManifold()->pointCount;
    p.normal = p.flip ? -wm.normal : wm.normal;
    for (int i = 0; i < p.pointCount; ++i) {
      b2Vec2 half = (0.5f * wm.separations[i]) * p.normal;
      p.surface[0][static_cast<size_t>(i)] = wm.points[i] - half;
      p.surface[1][static_cast<size_t>(i)] = wm.points[i] + half;
    }
  }

  // --- Dispatch -----------------------------------------------------------------------

  void Dispatch() {
    for (auto it = pairs.begin(); it != pairs.end();) {
      Pair& p = it->second;
      if (!p.wasTouching) {
        if (p.begins > 0) Deliver(p, ContactEvent::Begin);
        if (!p.touching) Deliver(p, ContactEvent::End);
      } else if (p.ends > 0) {
        Deliver(p, ContactEvent::End);
        if (p.begins > 0) {
          Deliver(p, ContactEvent::Begin);
          if (!p.touching) Deliver(p, ContactEvent::End);
        }
      } else if (!p.touching) {
        Deliver(p, ContactEvent::End);  // lost in a rebuilt world, with no end from Box2D
      } else if (p.contact && IsUpdated(*p.contact)) {
        CapturePoints(p, *p.contact);
        Deliver(p, ContactEvent::Stay);
      }
      p.wasTouching = p.touching;
      p.begins = p.ends = 0;
      auto next = std::next(it);
      if (!p.touching) spareNodes.push_back(pairs.extract(it));
      it = next;
    }
  }

  // Box2D leaves contacts between resting bodies alone; so do we (no stay for them).
  static bool IsUpdated(b2Contact& c) {
    return c.GetFixtureA()->GetBody()->IsAwake() || c.GetFixtureB()->GetBody()->IsAwake();
  }

  void Deliver(const Pair& p, ContactEvent event) {
    for (int side = 0; side < 2; ++side) {
      GameObject* receiver = p.object[static_cast<size_t>(side)].Get();
      if (!receiver || !receiver->ActiveInHierarchy()) continue;
      contact.other = p.object[static_cast<size_t>(1 - side)].Get();
      if (!contact.other && event != ContactEvent::End) continue;
      FillPoints(p, side, event, receiver->GetTransform().Position().y);
      DeliverTo(*receiver, event);
    }
  }

  // The receiver gets the points on the other's surface: where it touches the other, which
  // stays put while the receiver sinks in or draws away within the step.
  void FillPoints(const Pair& p, int side, ContactEvent event, float height) {
    contact.points.clear();
    if (event == ContactEvent::End) return;
    float sign = side == 1 ? 1.0f : -1.0f;  // stored normal points towards side 1
    Vector3 normal(sign * p.normal.x, 0, sign * p.normal.y);
    const auto& other = p.surface[static_cast<size_t>(1 - side)];
    for (int i = 0; i < p.pointCount; ++i) {
      b2Vec2 q = other[static_cast<size_t>(i)];
      contact.points.push_back({Vector3(q.x, height, q.y), normal});
    }
  }

  void DeliverTo(GameObject& g, ContactEvent event) {
    // By index: a callback may add components to its own object.
    for (size_t i = 0; i < g.Components().size() && g.ActiveInHierarchy(); ++i) {
      Component& c = *g.Components()[i];
      if (!c.IsActiveAndEnabled()) continue;
      switch (event) {
        case ContactEvent::Begin:
          c.OnContactBegin(contact);
          break;
        case ContactEvent::Stay:
          c.OnContactStay(contact);
          break;
        case ContactEvent::End:
          c.OnContactEnd(contact);
          break;
      }
    }
  }

  // --- Step ---------------------------------------------------------------------------

  void Step() {
    assert(!stepping && "PhysicsWorld::Step is not re-entrant: a contact callback ran a step");
    stepping = true;
    RemovePending();
    if (startAfresh) Rebuild();
    if (filtersDirty) {
      for (Slot& s : slots)
        if (s.fixture) s.fixture->Refilter();
      filtersDirty = false;
    }
    if (scene) scene->TakeChangedTransforms([this](const Transform& t) { MarkTree(t); });
    SyncMarked();
    world->Step(kTickSeconds, kVelocityIterations, kPositionIterations);
    ForEachMarked([this](uint32_t index) {  // every slot with a rigidbody is marked
      Slot& s = slots[index];
      if (s.body && s.kind == BodyKind::Dynamic) ReadBack(s);
    });
    Dispatch();
    stepping = false;
  }

  // A Box2D world remembers its history (free-listed proxy ids, the order of its body and
  // contact lists), and that history steers which contact it solves first. Rebuilt from
  // nothing, with the colliders in the order they registered, the world then plays the same
  // whatever came before: a level plays alike whichever levels were played before it.
  void Rebuild() {
    startAfresh = false;
    std::vector<Slot> old;
    old.swap(slots);
    std::sort(old.begin(), old.end(), [](const Slot& a, const Slot& b) {
      if ((a.collider != nullptr) != (b.collider != nullptr)) return a.collider != nullptr;
      return a.serial < b.serial;
    });
    for (Slot& s : old) {
      s.body = nullptr;  // the old world takes its bodies with it
      s.fixture = nullptr;
      if (s.collider) s.transform->SetMirrorTag(-1);
    }
    NewWorld();
    freeSlots.clear();
    for (Slot& s : old) {
      if (!s.collider) break;
      const auto index = static_cast<int32_t>(slots.size());
      s.rebuild = true;
      s.bodyChain = kStale;
      s.nextOnTransform = s.transform->MirrorTag();
      s.transform->SetMirrorTag(index);
      s.collider->link_.slot = index;
      slots.push_back(s);
    }
    visit.assign((slots.size() + 63) / 64, 0);
    for (uint32_t i = 0; i < slots.size(); ++i) Mark(i);
    // Touching pairs carry on: the new world finds them again at its first step and they go
    // on staying; one it does not find has ended.
    for (auto& [key, p] : pairs) {
      p.contact = nullptr;
      p.touching = false;
    }
  }

  // In slot order, as a walk over every slot would: Box2D sees its calls in the same order.
  template <class F>
  void ForEachMarked(F&& f) {
    for (size_t word = 0; word < visit.size(); ++word)
      for (uint64_t bits = visit[word]; bits; bits &= bits - 1)
        f(static_cast<uint32_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits))));
  }

  void SyncMarked() {
    ForEachMarked([this](uint32_t index) {
      Slot& s = slots[index];
      if (s.collider) SyncSlot(s);
      if (!s.collider || (!s.rebuild && !s.rigidbody)) Unmark(index);
    });
  }

  void ListRayCandidates() {
    rayCandidates.clear();
    for (uint32_t i = 0; i < slots.size(); ++i) {
      Slot& s = slots[i];
      if (!s.collider) continue;
      ShapeOf(s);
      if (!s.shape.hasBounds) detail::SetBounds(s.shape);
      rayCandidates.push_back({s.shape.boundsMin, s.shape.boundsMax, LayerBit(s.collider->Layer()), i});
    }
    rayCandidatesEpoch = shapeEpoch;
    rayCandidatesTouches = Transform::TouchCount();
  }

  std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask) {
    Vector3 dir = direction.Normalized();
    if (dir == Vector3::Zero() || !(maxDistance >= 0)) return std::nullopt;
    if (rayCandidatesEpoch != shapeEpoch || rayCandidatesTouches != Transform::TouchCount()) ListRayCandidates();
    std::optional<RaycastHit> best;
    uint32_t bestSerial = 0;
    for (const RayCandidate& r : rayCandidates) {  // in slot order, as ties are settled
      if (!(layerMask & r.layerBit) || !detail::SegmentMeetsBox(r.boundsMin, r.boundsMax, origin, dir, maxDistance))
        continue;
      Slot& s = slots[r.slot];  // its shape is current: nothing has changed since the list
      auto entry = detail::IntersectRay(s.shape, origin, dir, maxDistance);
      if (!entry) continue;
      if (best && (entry->distance > best->distance || (entry->distance == best->distance && s.serial > bestSerial)))
        continue;
      best = RaycastHit{origin + dir * entry->distance, entry->normal, entry->distance, &s.collider->GetGameObject(),
                        s.collider};
      bestSerial = s.serial;
    }
    return best;
  }
};

// --- PhysicsWorld ---------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  for (Slot& s : impl_->slots)
    if (s.collider) {
      s.collider->link_ = {};
      s.transform->SetMirrorTag(-1);
    }
  if (impl_->scene && impl_->scene->GetService<PhysicsWorld>() == this) impl_->scene->SetService<PhysicsWorld>(nullptr);
}

void PhysicsWorld::Install(Scene& scene) {
  assert((!impl_->scene || impl_->scene == &scene) && "a PhysicsWorld serves one scene");
  impl_->scene = &scene;
  scene.SetService<PhysicsWorld>(this);
  for (GameObject* g : scene.Objects()) {
    if (!g || !g->ActiveInHierarchy()) continue;
    for (const auto& component : g->Components())
      if (auto* c = dynamic_cast<Collider*>(component.get()))
        if (c->IsActiveAndEnabled() && !c->link_.world) Register(*c);
  }
}

void PhysicsWorld::Step(Scene& scene) {
  if (impl_->scene != &scene) Install(scene);
  impl_->Step();
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
  assert(layerA >= 0 && layerA < kLayerCount && layerB >= 0 && layerB < kLayerCount && "layers are 0..31");
  auto set = [&](int from, int to) {
    uint32_t& mask = impl_->collideMask[static_cast<size_t>(from)];
    mask = collide ? (mask | LayerBit(to)) : (mask & ~LayerBit(to));
  };
  set(layerA, layerB);
  set(layerB, layerA);
  impl_->filtersDirty = true;
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
  return (impl_->collideMask[static_cast<size_t>(layerA)] & LayerBit(layerB)) != 0;
}

void PhysicsWorld::StartAfresh() { impl_->startAfresh = true; }

void PhysicsWorld::SetPlayPlaneY(float y) {
  impl_->playPlaneY = y;
  for (uint32_t i = 0; i < impl_->slots.size(); ++i) {  // every collider is judged again
    impl_->slots[i].bodyChain = kStale;
    impl_->Mark(i);
  }
}

float PhysicsWorld::PlayPlaneY() const { return impl_->playPlaneY; }

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                uint32_t layerMask) const {
  return impl_->Raycast(origin, direction, maxDistance, layerMask);
}

size_t PhysicsWorld::ColliderCount() const {
  size_t n = 0;
  for (const Slot& s : impl_->slots) n += s.collider != nullptr;
  return n;
}

size_t PhysicsWorld::BodyCount() const { return static_cast<size_t>(impl_->world->GetBodyCount()); }

void PhysicsWorld::Register(Collider& collider) { impl_->Register(collider); }
void PhysicsWorld::Unregister(Collider& collider) { impl_->Unregister(collider); }

void PhysicsWorld::RigidbodyChanged(GameObject& object) {
  for (const auto& component : object.Components())
    if (auto* c = dynamic_cast<Collider*>(component.get()))
      if (c->link_.world == this) {
        impl_->slots[static_cast<size_t>(c->link_.slot)].rebuild = true;
        impl_->Mark(static_cast<uint32_t>(c->link_.slot));
      }
}

void PhysicsWorld::ColliderChanged(Collider& collider) { impl_->Mark(static_cast<uint32_t>(collider.link_.slot)); }

// --- Free function ------------------------------------------------------------------

std::optional<RaycastHit> Raycast(const Scene& scene, Vector3 origin, Vector3 direction, float maxDistance,
                                  uint32_t layerMask) {
  if (PhysicsWorld* world = scene.GetService<PhysicsWorld>())
    return world->Raycast(origin, direction, maxDistance, layerMask);
  static bool told = false;
  if (!told) {
    told = true;
    LogEngine("physics", "Raycast found no PhysicsWorld in the scene: install one with PhysicsWorld::Install(scene)");
  }
  return std::nullopt;
}

}  // namespace bv
