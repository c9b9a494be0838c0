#include "engine/app/engine.h"

#include "engine/platform/ads_service.h"

namespace bv {

Engine::Engine() {
  scene_.SetService<Application>(this);
  scene_.SetDrawsFrames(false);  // until a renderer is installed
}

Engine::~Engine() {
  // Objects go first, while the systems they registered with still exist.
  scene_.Clear();
}

void Engine::TakeBackPressForAdverts() {
  Input& input = scene_.GetInput();
  if (!input.KeyWentDown(Key::Escape)) return;
  if (auto* ads = scene_.GetService<AdsService>(); ads && ads->TakeBackPress()) input.TakeKey(Key::Escape);
}

void Engine::Tick(bool render) {
  scene_.BeginFrame();                                // clock advances, last frame's input clears
  if (feeder_) feeder_->Feed(scene_.GetInput());      // 1. input is read
  TakeBackPressForAdverts();                          //    an advert on screen takes the back press
  if (physics_) physics_->Step(scene_);               // 2. physics step and its contacts
  scene_.RunStarts();                                 // 3. Start for objects created since last frame
  if (pointer_) pointer_->HandlePointer(scene_);      // 4. UI clicks fire here
  scene_.RunUpdates();                                // 5. Update of every enabled behaviour
  scene_.RunRoutines();                               // 6. routines due this frame, delayed calls
  if (animation_) animation_->Advance(scene_);        // 7. animators and their events
  scene_.FlushDestroys();                             // 8. destroys requested so far
  if (render && renderer_) renderer_->Render(scene_); // 9. draw
  scene_.RunEndOfFrame();                             // 10. end-of-frame routines, their destroys
}

}  // namespace bv
