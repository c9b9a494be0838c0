#pragma once
// The physics world: a Box2D adapter that simulates the playfield (the world's x-z plane)
// in 2D, reports contacts to components, and answers 3D ray casts.
//
// Setting up: the owner creates one PhysicsWorld per scene, hands it to the engine as its
// physics system and calls Install(scene) so components find it through
// scene.GetService<PhysicsWorld>(). Step installs the world itself if nobody did. The
// Scene object must outlive the world (as in Engine); the world withdraws its service and
// forgets the colliders still registered as it goes.
//
// One Step, once per tick, of the fixed length kTickSeconds:
//   1. Colliders switched off, or on objects made inactive or destroyed, lose their body;
//      new colliders get one. Bodies of colliders moved, rotated or rescaled by code
//      (directly or through a parent) follow them: static and kinematic bodies every step,
//      a dynamic body is teleported when code set its position since the last read-back.
//   2. Box2D steps: world x -> Box2D x, world z -> Box2D y; dynamic bodies are bullets
//      (continuous collision), restitution 1, friction 0, no gravity, no damping, fixed
//      rotation. Box2D caps a step's travel at 2 units, so speeds above 120 units/s clamp.
//   3. Dynamic bodies are read back into their objects' positions (x and z; the height and
//      the rotation stay the object's).
//   4. Contacts collected during the step are dispatched, in the order of the colliders'
//      registration, to every enabled component of both objects: OnContactBegin on the
//      step they start touching, OnContactStay on every later step while they touch (and
//      one of them is awake), OnContactEnd on the step they part. Box2D judges touching at
//      the start of each step and at the impacts it finds within one, so a ball that
//      draws away ends on the step after it left. A contact that begins and ends within
//      one step gets both, begin first. Points lie on the other collider's surface, at the
//      receiving object's world height; normals are unit, in the x-z plane, from the other
//      collider towards the receiver. OnContactEnd has no points.
//      A body pressed into a wall by code every frame bounces off it every step (its
//      restitution is 1), so it gets begin and end by turns rather than stays.
//      When a collider goes away (switched off, object deactivated or destroyed) its
//      contacts end at the next step: the end goes to each side whose object still exists
//      and is active; Contact::other is null when the other object has been destroyed.
//
// The play plane: only colliders that reach above the play plane (y = PlayPlaneY(),
// default 0) are simulated. A collider whose whole volume lies at or below it (the floor
// under the field) has no body and takes part in ray casts only.
//
// The 2D body uses the object's rotation about the vertical axis only; ray casts use the
// full rotation.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/physics/raycast.h"
#include "engine/scene/systems.h"

namespace bv {

class Box2DCalls;
class Collider;
class GameObject;
class Rigidbody;
class Scene;

class PhysicsWorld final : public PhysicsSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Offers this world as the scene's PhysicsWorld service and takes in the colliders that
  // were enabled before it existed. One scene per world.
  void Install(Scene& scene);

  void Step(Scene& scene) override;

  // Layer rules; every pair collides until told otherwise. Takes effect at the next step.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;

  // At the next step, every body is built again in a new Box2D world, in the order the
  // colliders registered, as if they had been the only ones ever: what happens from then on
  // no longer depends on the bodies that came and went before. Touching pairs carry on.
  void StartAfresh();

  // Takes effect for each collider at the next step.
  void SetPlayPlaneY(float y);
  float PlayPlaneY() const;

  // See raycast.h.
  std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                    uint32_t layerMask = kDefaultRaycastLayers) const;

  // Diagnostics: colliders registered, and Box2D bodies that exist now.
  size_t ColliderCount() const;
  size_t BodyCount() const;

  // Keeps every call this world makes on Box2D in `calls` (null: stops keeping them), from
  // the next time its Box2D world starts (StartAfresh, or a world made after this call); see
  // box2d_calls.h. `calls` must outlive the recording.
  void RecordBox2DCalls(Box2DCalls* calls);

 private:
  friend class Collider;
  friend class Rigidbody;
  // Called by colliders as they are enabled and disabled, and by rigidbodies, whose
  // coming and going changes the kind of their object's bodies.
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void RigidbodyChanged(GameObject& object);
  void ColliderChanged(Collider& collider);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bv
