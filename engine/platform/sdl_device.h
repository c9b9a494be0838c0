#pragma once
// The desktop Device, through SDL: vibration is rumble on every attached game controller
// (with none attached it reaches no hardware), web pages open through SDL's URL opener
// (which starts the desktop's browser directly, never through a shell), and Quit() asks
// the scene's Application service to end the game. Needs no window.
#include <cstdint>
#include <memory>

#include "engine/platform/device.h"

namespace bv {

class Scene;

class SdlDevice final : public Device {
 public:
  // Starts SDL's game-controller subsystem for as long as the device lives.
  explicit SdlDevice(Scene& scene);
  ~SdlDevice() override;
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  void Vibrate(int64_t milliseconds) override;
  void Quit() override;
  // Game controllers attached now, which a vibration would reach.
  int ControllerCount();

 protected:
  bool OpenCheckedUrl(const std::string& url) override;

 private:
  struct Controllers;
  Scene& scene_;
  std::unique_ptr<Controllers> controllers_;
  bool warnedNoController_ = false;
};

}  // namespace bv
