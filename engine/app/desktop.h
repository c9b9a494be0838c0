#pragma once
// What only a run with a window needs from the desktop: the window with its GL renderer and
// fonts, the sound output and the device (vibration, web pages). These are the parts that
// pull in SDL2, SDL2_ttf, OpenAL and libepoxy, with some fifty libraries behind them; a
// headless run needs none of them. The executable therefore opens them as a module of its
// own, only when a window is wanted (app/desktop_module.h), while the tests, the benchmarks
// and the web page link them in and use LinkedDesktop().
#include <memory>
#include <vector>

#include "engine/app/window_run.h"

namespace bv {

class AudioDevice;
class Device;
class Scene;

struct Desktop {
  // OpenAL Soft on the default output, or silent with one log line when none opens.
  std::unique_ptr<AudioDevice> (*openAudioDevice)();
  // The SDL device of `scene` (vibration through game controllers, URLs through SDL).
  std::unique_ptr<Device> (*openDevice)(Scene& scene);
  // See window_run.h.
  std::vector<ScreenArea> (*usableDisplayAreas)();
  int (*runWindowed)(Engine& engine, const WindowOptions& options);
};

// The desktop parts linked into this program (library bv_desktop).
const Desktop& LinkedDesktop();

}  // namespace bv
