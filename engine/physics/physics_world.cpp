/*
 * Runs one fixed physics tick and keeps the state that ties scene colliders to Box2D bodies. A
 * step first applies what was put off since the last one (removals, a rebuild, changed layer
 * masks), then carries changed transforms into the bodies, lets Box2D step, writes dynamic bodies
 * back and delivers contacts. The setters only store a value, raise a flag or mark slots, so their
 * effect on bodies shows at the next step. Slots are the shared state: marks, transform chains and
 * collider links all refer to them by index.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cassert>

#include "engine/core/time.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace bv {
namespace {

using detail::kStale;
using detail::Slot;

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

}  // namespace

PhysicsWorld::Impl::Impl(PhysicsWorld& owner) : self(owner) {
  NewWorld();
  collideMask.fill(kAllLayers);
}

// Recording switches on only here, so a recorder sees a world from its first body onwards.
void PhysicsWorld::Impl::NewWorld() {
  world = std::make_unique<b2World>(b2Vec2(0, 0));
  world->SetContactListener(this);
  world->SetContactFilter(this);
  world->SetContinuousPhysics(true);
  record = recordFromNewWorld;
  if (record) record->NewWorld(collideMask);
}

void PhysicsWorld::Impl::Step() {
  assert(!stepping && "PhysicsWorld::Step is not re-entrant: a contact callback ran a step");
  stepping = true;
  // Must come before Rebuild, which renumbers the slots that the pending removals name by index.
  RemovePending();
  if (startAfresh) Rebuild();
  if (filtersDirty) {
    if (record) record->LayerMasks(collideMask);
    for (Slot& s : slots)
      if (s.fixture) {
        s.fixture->Refilter();
        if (record) record->Refilter(s.body);
      }
    filtersDirty = false;
  }
  // Marks must be set before SyncMarked, which visits marked slots only.
  if (scene) scene->TakeChangedTransforms([this](const Transform& t) { MarkTree(t); });
  SyncMarked();
  world->Step(kTickSeconds, kVelocityIterations, kPositionIterations);
  if (record) record->Step(kTickSeconds, kVelocityIterations, kPositionIterations);
  ReadBackMarked();
  // Comes after the read-back, so callbacks see the positions this step produced.
  Dispatch();
  stepping = false;
}

// A Box2D world remembers its history (free-listed proxy ids, the order of its body and
// contact lists), and that history steers which contact it solves first. Rebuilt from
// nothing, with the colliders in the order they registered, the world then plays the same
// whatever came before: a level plays alike whichever levels were played before it.
void PhysicsWorld::Impl::Rebuild() {
  startAfresh = false;
  std::vector<Slot> old;
  old.swap(slots);
  // Live colliders first, in registration order; emptied slots go to the end, where the loop below
  // stops.
  std::sort(old.begin(), old.end(), [](const Slot& a, const Slot& b) {
    if ((a.collider != nullptr) != (b.collider != nullptr)) return a.collider != nullptr;
    return a.serial < b.serial;
  });
  for (Slot& s : old) {
    s.body = nullptr;  // the old world takes its bodies with it
    s.fixture = nullptr;
    // Chains hold old indices, so each is emptied here and linked again below.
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
  // One bit a slot in 64-bit words: 64 slots need one word, 65 need two.
  visit.assign((slots.size() + 63) / 64, 0);
  for (uint32_t i = 0; i < slots.size(); ++i) Mark(i);
  // Touching pairs carry on: the new world finds them again at its first step and they go
  // on staying; one it does not find has ended.
  for (auto& [key, p] : pairs) {
    // The contact belonged to the old world. wasTouching is kept, so Dispatch can tell a pair that
    // carries on from one that ended.
    p.contact = nullptr;
    p.touching = false;
  }
}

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

// Also picks up colliders that were active before the world arrived; those already linked to a
// world are passed over, so a repeated call registers nothing twice.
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

// Both masks are set because ShouldCollide reads only the first fixture's: for layers 0 and 3, bit
// 3 of mask 0 and bit 0 of mask 3.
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
    // A stale count makes SyncSlot treat the collider as moved and compare its top with the new
    // height.
    impl_->slots[i].bodyChain = kStale;
    impl_->Mark(i);
  }
}

float PhysicsWorld::PlayPlaneY() const { return impl_->playPlaneY; }

size_t PhysicsWorld::ColliderCount() const {
  size_t n = 0;
  for (const Slot& s : impl_->slots) n += s.collider != nullptr;
  return n;
}

// A recorder waits for the next new world, while null stops recording at once. The pointer is not
// owned.
void PhysicsWorld::RecordBox2DCalls(Box2DCalls* calls) {
  impl_->recordFromNewWorld = calls;
  if (!calls) impl_->record = nullptr;
}

// Can be below ColliderCount, since colliders not above the play plane or with a degenerate
// footprint have no body.
size_t PhysicsWorld::BodyCount() const { return static_cast<size_t>(impl_->world->GetBodyCount()); }

void PhysicsWorld::Register(Collider& collider) { impl_->Register(collider); }
void PhysicsWorld::Unregister(Collider& collider) { impl_->Unregister(collider); }

// The slot's rigidbody pointer may be out of date, so the rebuild flag makes SyncSlot look it up
// again before using it.
void PhysicsWorld::RigidbodyChanged(GameObject& object) {
  for (const auto& component : object.Components())
    if (auto* c = dynamic_cast<Collider*>(component.get()))
      if (c->link_.world == this) {
        impl_->slots[static_cast<size_t>(c->link_.slot)].rebuild = true;
        impl_->Mark(static_cast<uint32_t>(c->link_.slot));
      }
}

void PhysicsWorld::ColliderChanged(Collider& collider) { impl_->Mark(static_cast<uint32_t>(collider.link_.slot)); }

}  // namespace bv
