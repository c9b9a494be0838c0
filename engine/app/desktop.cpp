/*
 * Builds the table of desktop functions on the first call and hands each caller the same constant
 * instance.
 */
#include "engine/app/desktop.h"

#include "engine/audio/audio_device.h"
#include "engine/platform/sdl_device.h"

namespace bv {

const Desktop& LinkedDesktop() {
  static const Desktop desktop{
      OpenAudioDevice,
      [](Scene& scene) -> std::unique_ptr<Device> { return std::make_unique<SdlDevice>(scene); },
      UsableDisplayAreas,
      RunWindowed,
  };
  return desktop;
}

}  // namespace bv
