#pragma once
// The Engine: one Scene and the systems that fill the slots of its tick. Windowed and
// headless runs drive the same Tick(); they differ only in who feeds the input and
// whether a renderer is installed.
#include <memory>

#include "engine/scene/scene.h"
#include "engine/scene/systems.h"

namespace bv {

// Called at the start of every tick, after last frame's input was cleared: the window's
// event pump or an input script writes this frame's pointer and keys.
class InputFeeder {
 public:
  virtual ~InputFeeder() = default;
  virtual void Feed(Input& input) = 0;
};

class Engine final : public Application {
 public:
  Engine();
  ~Engine() override;

  Scene& GetScene() { return scene_; }

  void SetInputFeeder(InputFeeder* feeder) { feeder_ = feeder; }  // not owned
  void SetPhysics(std::unique_ptr<PhysicsSystem> s) { physics_ = std::move(s); }
  void SetPointer(std::unique_ptr<PointerSystem> s) { pointer_ = std::move(s); }
  void SetAnimation(std::unique_ptr<AnimationSystem> s) { animation_ = std::move(s); }
  // Rendering is optional per tick: a windowed run that falls behind ticks without drawing.
  void SetRenderer(std::unique_ptr<RenderSystem> s) {
    renderer_ = std::move(s);
    scene_.SetDrawsFrames(renderer_ != nullptr);
  }
  PhysicsSystem* Physics() const { return physics_.get(); }
  PointerSystem* Pointer() const { return pointer_.get(); }
  AnimationSystem* Animation() const { return animation_.get(); }
  RenderSystem* Renderer() const { return renderer_.get(); }

  // One frame of the game. `render` is ignored when no renderer is installed.
  void Tick(bool render = true);

  void Quit() override { quit_ = true; }
  bool QuitRequested() const override { return quit_; }
  void SetTicksPerFrame(int ticks) override { ticksPerFrame_ = ticks < 1 ? 1 : ticks > kMaxTicksPerFrame ? kMaxTicksPerFrame : ticks; }
  int TicksPerFrame() const override { return ticksPerFrame_; }
  static constexpr int kMaxTicksPerFrame = 8;

 private:
  // On a phone the back button reaches a full-screen advert, not the game behind it.
  void TakeBackPressForAdverts();

  // Declared first so it outlives the systems, whose destructors may still look at it.
  Scene scene_;
  InputFeeder* feeder_ = nullptr;
  std::unique_ptr<PhysicsSystem> physics_;
  std::unique_ptr<PointerSystem> pointer_;
  std::unique_ptr<AnimationSystem> animation_;
  std::unique_ptr<RenderSystem> renderer_;
  bool quit_ = false;
  int ticksPerFrame_ = 1;
};

}  // namespace bv
