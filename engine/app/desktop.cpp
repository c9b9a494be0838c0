/*
 * Builds the one table of desktop functions; only the device opener varies, giving a WebDevice
 * under Emscripten and an SdlDevice elsewhere.
 */
#include "engine/app/desktop.h"

#include "engine/audio/audio_device.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web_device.h"
#else
#include "engine/platform/sdl_device.h"
#endif

namespace bv {

const Desktop& LinkedDesktop() {
  // Filled by position, so the entries must follow the order of Desktop's members.
  static const Desktop desktop{
      OpenAudioDevice,
#ifdef __EMSCRIPTEN__
      [](Scene&) -> std::unique_ptr<Device> { return std::make_unique<WebDevice>(); },
#else
      [](Scene& scene) -> std::unique_ptr<Device> { return std::make_unique<SdlDevice>(scene); },
#endif
      UsableDisplayAreas,
      RunWindowed,
  };
  return desktop;
}

}  // namespace bv
