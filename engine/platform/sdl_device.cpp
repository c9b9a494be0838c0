#include "engine/platform/sdl_device.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/core/log.h"

namespace bv {

// Controllers come and go while the game runs; the list is brought up to date whenever a
// vibration is asked for, which is rare enough to make polling cheap.
struct SdlDevice::Controllers {
  bool initialised = false;
  std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> open;

  void Refresh() {
    std::erase_if(open, [](const auto& c) {
      if (SDL_GameControllerGetAttached(c.second)) return false;
      SDL_GameControllerClose(c.second);
      return true;
    });
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (!SDL_IsGameController(i)) continue;
      SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
      bool known = std::any_of(open.begin(), open.end(), [&](const auto& c) { return c.first == id; });
      if (known) continue;
      if (SDL_GameController* c = SDL_GameControllerOpen(i)) open.emplace_back(id, c);
    }
  }
};

SdlDevice::SdlDevice(Scene& scene) : scene_(scene), controllers_(std::make_unique<Controllers>()) {
  controllers_->initialised = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!controllers_->initialised)
    LogEngine("device", std::string("no game-controller support, so no vibration: ") + SDL_GetError());
}

SdlDevice::~SdlDevice() {
  if (!controllers_->initialised) return;
  for (auto& c : controllers_->open) SDL_GameControllerClose(c.second);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlDevice::Vibrate(int64_t milliseconds) {
  if (milliseconds <= 0 || !controllers_->initialised) return;
  controllers_->Refresh();
  // Longer than a few seconds is a mistake in a setting, not a wish to buzz for minutes.
  auto duration = static_cast<Uint32>(std::min<int64_t>(milliseconds, 5000));
  int felt = 0;
  for (auto& c : controllers_->open) felt += SDL_GameControllerRumble(c.second, 0x6000, 0xC000, duration) == 0;
  if (felt == 0 && !warnedNoController_) {
    LogEngine("device", "vibration asked for, but no game controller with rumble is attached; "
                        "on a desktop, attach one to feel it");
    warnedNoController_ = true;
  }
}

int SdlDevice::ControllerCount() {
  if (!controllers_->initialised) return 0;
  controllers_->Refresh();
  return static_cast<int>(controllers_->open.size());
}

void SdlDevice::Quit() { QuitApplication(&scene_); }

bool SdlDevice::OpenCheckedUrl(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  LogEngine("device", "cannot open '" + url + "' in a browser: " + SDL_GetError());
  return false;
}

}  // namespace bv
