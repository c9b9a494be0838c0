// The registry of colliders and the sync of their Box2D bodies with what code did to them.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace bv {
namespace {

using detail::BodyKind;
using detail::kStale;
using detail::Slot;

constexpr float kDegToRad = 0.017453292519943295f;
// Code that reads a body back and writes it again round-trips through the parent's
// inverse transform; closer than this counts as the same place.
constexpr float kTeleportDistanceSq = 1e-10f;
constexpr float kTeleportAngle = 1e-5f;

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

void PhysicsWorld::Impl::Register(Collider& c) {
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

// Marks the slots of a changed transform and of everything below it, whose chain it is.
void PhysicsWorld::Impl::MarkTree(const Transform& t) {
  for (int32_t i = t.MirrorTag(); i >= 0; i = slots[static_cast<size_t>(i)].nextOnTransform)
    Mark(static_cast<uint32_t>(i));
  for (const Transform* child : t.Children()) MarkTree(*child);
}

bool PhysicsWorld::Impl::AllMarked(const Transform& t) const {
  for (int32_t i = t.MirrorTag(); i >= 0; i = slots[static_cast<size_t>(i)].nextOnTransform)
    if (!IsMarked(static_cast<uint32_t>(i))) return false;
  return true;
}

void PhysicsWorld::Impl::Unlink(Slot& s, int32_t index) {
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

void PhysicsWorld::Impl::Unregister(Collider& c) {
  assert(c.link_.world == &self && "a collider unregisters from the world it joined");
  Slot& s = slots[static_cast<size_t>(c.link_.slot)];
  pendingRemoval.push_back(static_cast<uint32_t>(c.link_.slot));
  Unlink(s, c.link_.slot);  // the transform may be gone by the next step
  ++shapeEpoch;
  s.collider = nullptr;
  s.rigidbody = nullptr;
  c.link_ = {};
}

void PhysicsWorld::Impl::RemovePending() {
  for (uint32_t index : pendingRemoval) {
    DestroyBody(slots[index]);  // Box2D reports the end of its contacts here
    slots[index] = Slot{};
    Unmark(index);
    freeSlots.push_back(index);
  }
  pendingRemoval.clear();
}

void PhysicsWorld::Impl::DestroyBody(Slot& s) {
  if (!s.body) return;
  if (record) record->DestroyBody(s.body);
  world->DestroyBody(s.body);
  s.body = nullptr;
  s.fixture = nullptr;
}

void PhysicsWorld::Impl::CreateFixture(Slot& s, const detail::Footprint& f) {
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
  if (record) record->CreateFixture(s.body, def, s.layer);
  s.footprint = f;
}

void PhysicsWorld::Impl::CreateBody(Slot& s, const detail::WorldShape& w) {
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
  if (record) record->CreateBody(s.body, def);
  CreateFixture(s, w.footprint);
}

Rigidbody* PhysicsWorld::Impl::FindRigidbody(const Collider& c) const {
  Rigidbody* rb = c.GetComponent<Rigidbody>();
  return rb && rb->IsActiveAndEnabled() ? rb : nullptr;
}

inline bool PhysicsWorld::Impl::KindChanged(const Slot& s) const {
  if (!s.rigidbody) return false;
  return (s.rigidbody->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic) != s.kind;
}

// Moves an existing body to where code put its collider.
inline void PhysicsWorld::Impl::Follow(Slot& s, const detail::WorldShape& w) {
  b2Vec2 target = BodyPosition(w);
  float angle = BodyAngle(w);
  b2Vec2 at = s.body->GetPosition();
  float turn = WrapRadians(angle - s.body->GetAngle());
  if (s.kind == BodyKind::Kinematic) {
    // Moving by velocity lets Box2D sweep the body and push balls out of its way.
    s.body->SetLinearVelocity((1.0f / kTickSeconds) * (target - at));
    s.body->SetAngularVelocity(turn / kTickSeconds);
    if (record) {
      record->SetLinearVelocity(s.body, s.body->GetLinearVelocity());
      record->SetAngularVelocity(s.body, s.body->GetAngularVelocity());
    }
    return;
  }
  // A ball that only turned its heading must not be teleported, or Box2D restarts its
  // sweep and looks for new contacts.
  if ((target - at).LengthSquared() > kTeleportDistanceSq || std::fabs(turn) > kTeleportAngle) {
    s.body->SetTransform(target, angle);
    if (record) record->SetTransform(s.body, target, angle);
  }
}

inline void PhysicsWorld::Impl::SyncSlot(Slot& s) {
  Collider& c = *s.collider;
  uint64_t chain = s.transform->ChainChangeCount();
  detail::ShapeParams params = detail::ParamsOf(c);
  if (!s.rebuild && KindChanged(s)) s.rebuild = true;  // rigidbody is stale while rebuild
  bool moved = s.rebuild || chain != s.bodyChain || !(params == s.bodyParams);
  if (c.Layer() != s.layer) {
    assert(c.Layer() >= 0 && c.Layer() < kLayerCount && "a collider's layer is 0..31");
    s.layer = c.Layer();
    if (s.fixture) {
      s.fixture->Refilter();
      if (record) {
        record->SetLayer(s.body, s.layer);
        record->Refilter(s.body);
      }
    }
  }
  if (!moved) {
    if (s.body && s.kind == BodyKind::Kinematic) Halt(s);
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
    if (record) record->DestroyFixture(s.body);
    CreateFixture(s, w.footprint);
  }
  Follow(s, w);
  PushRigidbody(s);
}

// What code asked of a dynamic body since the last step.
inline void PhysicsWorld::Impl::PushRigidbody(Slot& s) {
  if (!s.body || s.kind != BodyKind::Dynamic) return;
  Rigidbody& rb = *s.rigidbody;
  if (rb.sleepPending_) {
    s.body->SetAwake(!rb.sleeping_);
    if (record) record->SetAwake(s.body, !rb.sleeping_);
  }
  if (rb.velocityPending_) {
    s.body->SetLinearVelocity(b2Vec2(rb.velocity_.x, rb.velocity_.z));
    if (record) record->SetLinearVelocity(s.body, s.body->GetLinearVelocity());
  }
  rb.sleepPending_ = rb.velocityPending_ = false;
}

inline void PhysicsWorld::Impl::ReadBack(Slot& s) {
  Rigidbody& rb = *s.rigidbody;
  bool awake = s.body->IsAwake();
  b2Vec2 v = s.body->GetLinearVelocity();
  rb.velocity_ = awake ? Vector3(v.x, 0, v.y) : Vector3::Zero();
  rb.sleeping_ = !awake;
  if (!awake) return;
  Transform& t = s.collider->GetTransform();
  b2Vec2 p = s.body->GetPosition();
  Vector3 at = t.Position();
  if (at.x != p.x || at.z != p.y) {
    // A moved ball's slots stay marked and it has nothing below it: listing it for the next
    // step would only mark again what is marked.
    if (t.ChildCount() == 0 && AllMarked(t))
      t.SetPositionUnlisted({p.x, at.y, p.y});
    else
      t.SetPosition({p.x, at.y, p.y});
  }
  s.bodyChain = t.ChainChangeCount();
}

void PhysicsWorld::Impl::SyncMarked() {
  ForEachMarked([this](uint32_t index) {
    Slot& s = slots[index];
    if (s.collider) SyncSlot(s);
    if (!s.collider || (!s.rebuild && !s.rigidbody)) Unmark(index);
  });
}
void PhysicsWorld::Impl::ReadBackMarked() {
  ForEachMarked([this](uint32_t index) {  // every slot with a rigidbody is marked
    Slot& s = slots[index];
    if (s.body && s.kind == BodyKind::Dynamic) ReadBack(s);
  });
}

}  // namespace bv
