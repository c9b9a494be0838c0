/*
 * Records the calls made on one Box2D world and plays them back on another. The recorder replaces
 * each body pointer with a number and copies definitions, shapes and masks into side lists that
 * calls refer to by index. The replay walks the same list up to each Step, turning numbers back
 * into its own bodies. The two halves share the numbering of bodies and the packing of `item`, so
 * a change to either must be made on both sides.
 */
#include "engine/physics/box2d_calls.h"

#include <cassert>

namespace bv {

// The reference points into `calls` and holds only until the next Add, which may move the vector's
// storage; callers fill it in at once.
Box2DCall& Box2DCalls::Add(Box2DCall::Kind kind, const b2Body* body) {
  Box2DCall& c = calls.emplace_back();
  c.kind = kind;
  if (body) {
    auto it = ids_.find(body);
    assert(it != ids_.end() && "a recorded call names a body made while recording");
    c.body = it->second;
  }
  return c;
}

void Box2DCalls::NewWorld(const Masks& layerMasks) {
  calls.clear();
  bodies.clear();
  fixtures.clear();
  masks.clear();
  ids_.clear();
  // Numbering restarts with the world, because the replay uses a body's number as its index in
  // bodies_.
  nextId_ = 0;
  steps = 0;
  Add(Box2DCall::Kind::NewWorld, nullptr);
  LayerMasks(layerMasks);
}

void Box2DCalls::LayerMasks(const Masks& layerMasks) {
  // The size before the push is the index the new entry gets.
  Add(Box2DCall::Kind::LayerMasks, nullptr).item = static_cast<uint32_t>(masks.size());
  masks.push_back(layerMasks);
}

void Box2DCalls::CreateBody(const b2Body* body, const b2BodyDef& def) {
  // The number has to exist before Add, which looks the body up. An address used again after
  // DestroyBody gets a fresh number.
  ids_[body] = nextId_++;
  Add(Box2DCall::Kind::CreateBody, body).item = static_cast<uint32_t>(bodies.size());
  bodies.push_back(def);
}

void Box2DCalls::CreateFixture(const b2Body* body, const b2FixtureDef& def, int layer) {
  Add(Box2DCall::Kind::CreateFixture, body).item = static_cast<uint32_t>(fixtures.size());
  Fixture& f = fixtures.emplace_back();
  f.def = def;
  // The caller's shape may not outlive this call, so it is copied below by value and the pointer
  // dropped. A shape that is not a circle must be a polygon, as the cast does not check.
  f.def.shape = nullptr;
  f.isCircle = def.shape->GetType() == b2Shape::e_circle;
  if (f.isCircle)
    f.circle = *static_cast<const b2CircleShape*>(def.shape);
  else
    f.box = *static_cast<const b2PolygonShape*>(def.shape);
  f.layer = layer;
}

void Box2DCalls::DestroyBody(const b2Body* body) {
  Add(Box2DCall::Kind::DestroyBody, body);
  ids_.erase(body);  // Box2D hands the memory to the next body made
}

void Box2DCalls::SetLayer(const b2Body* body, int layer) {
  Add(Box2DCall::Kind::SetLayer, body).item = static_cast<uint32_t>(layer);
}

void Box2DCalls::SetTransform(const b2Body* body, b2Vec2 position, float angle) {
  Box2DCall& c = Add(Box2DCall::Kind::SetTransform, body);
  c.vec = position;
  c.value = angle;
}

void Box2DCalls::SetLinearVelocity(const b2Body* body, b2Vec2 v) {
  Add(Box2DCall::Kind::SetLinearVelocity, body).vec = v;
}

void Box2DCalls::SetAngularVelocity(const b2Body* body, float w) {
  Add(Box2DCall::Kind::SetAngularVelocity, body).value = w;
}

void Box2DCalls::SetAwake(const b2Body* body, bool awake) {
  Add(Box2DCall::Kind::SetAwake, body).value = awake ? 1.0f : 0.0f;
}

void Box2DCalls::Step(float seconds, int velocityIterations, int positionIterations) {
  Box2DCall& c = Add(Box2DCall::Kind::Step, nullptr);
  c.value = seconds;
  // Packs both counts into one number: 8 and 3 give 2051, which NextStep splits into 2051 / 256 =
  // 8 and 2051 % 256 = 3. Position iterations must stay below 256.
  c.item = static_cast<uint32_t>(velocityIterations * 256 + positionIterations);
  ++steps;
}

// --- Replay -----------------------------------------------------------------------------

Box2DReplay::Box2DReplay(const Box2DCalls& calls) : calls_(calls), world_(b2Vec2(0, 0)) {
  assert(!calls.calls.empty() && calls.calls.front().kind == Box2DCall::Kind::NewWorld &&
         "a replay starts where a world started");
  world_.SetContactFilter(this);
  world_.SetContactListener(this);
  world_.SetContinuousPhysics(true);
  // Call 0 is NewWorld, which world_ already stands for.
  next_ = 1;
}

bool Box2DReplay::NextStep() {
  const std::vector<Box2DCall>& calls = calls_.calls;
  // Looks for the Step before making any call, so a false return leaves the world and next_
  // untouched and a later try can succeed once more is recorded.
  size_t end = next_;
  while (end < calls.size() && calls[end].kind != Box2DCall::Kind::Step) ++end;
  if (end == calls.size()) return false;
  for (; next_ < end; ++next_) Make(calls[next_]);
  const Box2DCall& step = calls[next_++];
  world_.Step(step.value, static_cast<int>(step.item / 256), static_cast<int>(step.item % 256));
  ++steps_;
  return true;
}

void Box2DReplay::Make(const Box2DCall& c) {
  // Null for CreateBody, whose number is one past the end until its body is pushed.
  b2Body* body = c.body < bodies_.size() ? bodies_[c.body] : nullptr;
  switch (c.kind) {
    case Box2DCall::Kind::NewWorld:
      assert(false && "a recording holds one world");
      break;
    case Box2DCall::Kind::LayerMasks:
      masks_ = calls_.masks[c.item];
      break;
    case Box2DCall::Kind::CreateBody:
      assert(c.body == bodies_.size());
      bodies_.push_back(world_.CreateBody(&calls_.bodies[c.item]));
      break;
    case Box2DCall::Kind::CreateFixture: {
      const Box2DCalls::Fixture& f = calls_.fixtures[c.item];
      // Works on a copy, as the recording is const and its def has no shape. Box2D clones the
      // shape when it creates the fixture.
      b2FixtureDef def = f.def;
      def.shape = f.isCircle ? static_cast<const b2Shape*>(&f.circle) : &f.box;
      // The layer travels in the user data, where ShouldCollide reads it.
      def.userData.pointer = static_cast<uintptr_t>(f.layer);
      body->CreateFixture(&def);
      break;
    }
    case Box2DCall::Kind::DestroyFixture:
      body->DestroyFixture(body->GetFixtureList());
      break;
    case Box2DCall::Kind::DestroyBody:
      world_.DestroyBody(body);
      // The slot stays, so later numbers keep matching their indexes.
      bodies_[c.body] = nullptr;
      break;
    case Box2DCall::Kind::SetLayer:
      // Existing contacts are not filtered again by this alone; that takes the separate Refilter
      // call.
      body->GetFixtureList()->GetUserData().pointer = c.item;
      break;
    case Box2DCall::Kind::Refilter:
      body->GetFixtureList()->Refilter();
      break;
    case Box2DCall::Kind::SetTransform:
      body->SetTransform(c.vec, c.value);
      break;
    case Box2DCall::Kind::SetLinearVelocity:
      body->SetLinearVelocity(c.vec);
      break;
    case Box2DCall::Kind::SetAngularVelocity:
      body->SetAngularVelocity(c.value);
      break;
    case Box2DCall::Kind::SetAwake:
      body->SetAwake(c.value != 0);
      break;
    case Box2DCall::Kind::Step:
      break;
  }
}

bool Box2DReplay::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  uintptr_t la = a->GetUserData().pointer, lb = b->GetUserData().pointer;
  // Layers must be 0 to 31. For layers 2 and 5 this tests bit 5 of masks_[2]; only the first
  // fixture's mask is read, so the masks must be symmetric for the order of the pair not to
  // matter.
  return (masks_[la] & (1u << lb)) != 0;
}

void Box2DReplay::BeginContact(b2Contact*) {}
void Box2DReplay::EndContact(b2Contact*) {}

}  // namespace bv
