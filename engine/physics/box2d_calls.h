#pragma once
// Every call a PhysicsWorld makes on its Box2D world, in order, kept while it is asked to
// (PhysicsWorld::RecordBox2DCalls), and a player that makes the same calls on a world of its
// own. Box2D is deterministic, so the player's world stays the recorded one bit for bit: the
// benchmarks measure Box2D's own work on the game's real motion that way, without the
// engine around it. Only the physics world's files, the benchmarks and their tests include
// this (it brings in Box2D's headers).
#include <box2d/box2d.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace bv {

struct Box2DCall {
  enum class Kind : uint8_t {
    NewWorld,  // a world of its own starts: everything before it is forgotten
    LayerMasks,
    CreateBody,
    CreateFixture,
    DestroyFixture,
    DestroyBody,
    SetLayer,
    Refilter,
    SetTransform,
    SetLinearVelocity,
    SetAngularVelocity,
    SetAwake,
    Step,
  };
  Kind kind;
  uint32_t body = 0;  // bodies are numbered in the order they were made since NewWorld
  // CreateBody, CreateFixture, LayerMasks: index into the lists below; SetLayer: the layer;
  // Step: velocity iterations * 256 + position iterations.
  uint32_t item = 0;
  b2Vec2 vec{0, 0};  // SetTransform, SetLinearVelocity
  float value = 0;   // SetTransform's angle, SetAngularVelocity, SetAwake (0 or 1), Step's seconds
};

class Box2DCalls {
 public:
  struct Fixture {
    b2FixtureDef def;  // def.shape is null: the shape is one of the two below
    bool isCircle = false;
    b2CircleShape circle;
    b2PolygonShape box;
    int layer = 0;
  };
  using Masks = std::array<uint32_t, 32>;

  std::vector<Box2DCall> calls;
  std::vector<b2BodyDef> bodies;
  std::vector<Fixture> fixtures;
  std::vector<Masks> masks;
  size_t steps = 0;  // Step calls since NewWorld

  // The physics world's side.
  void NewWorld(const Masks& layerMasks);
  void LayerMasks(const Masks& layerMasks);
  void CreateBody(const b2Body* body, const b2BodyDef& def);
  void CreateFixture(const b2Body* body, const b2FixtureDef& def, int layer);
  void DestroyFixture(const b2Body* body) { Add(Box2DCall::Kind::DestroyFixture, body); }
  void DestroyBody(const b2Body* body);
  void SetLayer(const b2Body* body, int layer);
  void Refilter(const b2Body* body) { Add(Box2DCall::Kind::Refilter, body); }
  void SetTransform(const b2Body* body, b2Vec2 position, float angle);
  void SetLinearVelocity(const b2Body* body, b2Vec2 v);
  void SetAngularVelocity(const b2Body* body, float w);
  void SetAwake(const b2Body* body, bool awake);
  void Step(float seconds, int velocityIterations, int positionIterations);

 private:
  Box2DCall& Add(Box2DCall::Kind kind, const b2Body* body);
  std::unordered_map<const b2Body*, uint32_t> ids_;
  uint32_t nextId_ = 0;
};

// Makes the recorded calls on a world of its own, a step at a time. The fixtures' layers
// and the recorded masks make the same contact filter as the physics world's.
class Box2DReplay final : public b2ContactFilter, public b2ContactListener {
 public:
  // `calls` must start with NewWorld; it may grow while the replay runs.
  explicit Box2DReplay(const Box2DCalls& calls);
  // Makes the calls up to and including the next Step; false when none is recorded yet.
  bool NextStep();
  size_t StepsDone() const { return steps_; }
  b2World& World() { return world_; }
  // The body numbered `id` (see Box2DCall::body); null once destroyed.
  b2Body* Body(uint32_t id) const { return id < bodies_.size() ? bodies_[id] : nullptr; }

  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  // Empty, but of their own, so a profile tells them apart from Box2D's own work as it
  // tells the physics world's apart.
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

 private:
  void Make(const Box2DCall& c);
  const Box2DCalls& calls_;
  size_t next_ = 0;
  size_t steps_ = 0;
  b2World world_;
  std::vector<b2Body*> bodies_;
  Box2DCalls::Masks masks_{};
};

}  // namespace bv
