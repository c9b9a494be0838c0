// Contacts: the layer filter Box2D asks, the touching pairs recorded during a step, and
// their dispatch to components afterwards.
#include <utility>

#include "engine/physics/physics_world_impl.h"
#include "engine/scene/game_object.h"

namespace bv {
namespace {

using detail::ContactEvent;
using detail::Pair;
using detail::Slot;

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t{a} << 32) | b;
}

}  // namespace

// Box2D's own filter bits are too narrow for 32 layers.
bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  int la = SlotOf(a)->layer, lb = SlotOf(b)->layer;
  return (collideMask[static_cast<size_t>(la)] & LayerBit(lb)) != 0;
}

void PhysicsWorld::Impl::BeginContact(b2Contact* c) {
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

Pair& PhysicsWorld::Impl::FindOrAddPair(uint64_t key) {
  auto it = pairs.find(key);
  if (it != pairs.end()) return it->second;
  if (spareNodes.empty()) return pairs.emplace(key, Pair{}).first->second;
  PairMap::node_type node = std::move(spareNodes.back());
  spareNodes.pop_back();
  node.key() = key;
  node.mapped() = Pair{};
  return pairs.insert(std::move(node)).position->second;
}

void PhysicsWorld::Impl::EndContact(b2Contact* c) {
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
void PhysicsWorld::Impl::CapturePoints(Pair& p, b2Contact& c) {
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

void PhysicsWorld::Impl::Dispatch() {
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

inline void PhysicsWorld::Impl::Deliver(const Pair& p, ContactEvent event) {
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
inline void PhysicsWorld::Impl::FillPoints(const Pair& p, int side, ContactEvent event, float height) {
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

inline void PhysicsWorld::Impl::DeliverTo(GameObject& g, ContactEvent event) {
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
}  // namespace bv
