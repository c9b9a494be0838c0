#pragma once
// The slots of the engine's tick that modules outside the core fill. The Engine holds at
// most one of each and calls it at its place in the tick (engine/app/engine.h):
//   1 input  2 PhysicsSystem  3 starts  4 PointerSystem  5 updates  6 routines
//   7 AnimationSystem  8 destroys  9 RenderSystem  10 end-of-frame routines
// A system may also register itself as a scene service (Scene::SetService) so that
// components can reach it, e.g. a collider asking the physics world for a ray cast.

namespace bv {

class Scene;

class PhysicsSystem {
 public:
  virtual ~PhysicsSystem() = default;
  // One fixed step: push transforms moved by code, step, read bodies back, dispatch contacts.
  virtual void Step(Scene& scene) = 0;
};

class PointerSystem {
 public:
  virtual ~PointerSystem() = default;
  // Turns this frame's pointer press and release into UI clicks, drags and the like.
  virtual void HandlePointer(Scene& scene) = 0;
};

class AnimationSystem {
 public:
  virtual ~AnimationSystem() = default;
  // Advances every animator by one frame; animation events call operations by name.
  virtual void Advance(Scene& scene) = 0;
};

class RenderSystem {
 public:
  virtual ~RenderSystem() = default;
  // Draws the scene as it stands after this frame's destroys.
  virtual void Render(Scene& scene) = 0;
};

// Offered by the engine as a scene service: ends the frame loop after the current tick,
// and sets how many whole ticks a drawn frame runs (fast-forward: never a longer tick, so
// every rule and physics step is as at normal speed). Headless runs ignore the pace.
class Application {
 public:
  virtual ~Application() = default;
  virtual void Quit() = 0;
  virtual bool QuitRequested() const = 0;
  virtual void SetTicksPerFrame(int /*ticks*/) {}
  virtual int TicksPerFrame() const { return 1; }
};

}  // namespace bv
