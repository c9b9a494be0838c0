#pragma once
// The phone's own services that the game asks for: vibration, opening a web page, quitting.
//
// Wiring: the engine makes one device at start-up, an SdlDevice (sdl_device.h) in a
// windowed run or a RecordingDevice (recording_device.h) in a headless one, and registers
// it with Scene::SetService<Device>. It has no slot in the tick; every call acts at once.
// Quit() asks the scene's Application service to end the frame loop after this tick.
#include <cstdint>
#include <string>
#include <string_view>

namespace bv {

class Scene;

class Device {
 public:
  virtual ~Device() = default;

  virtual void Vibrate(int64_t milliseconds) = 0;

  // Opens `url` in the web browser. Only http:// and https:// addresses (scheme in any
  // case) made of printable ASCII are opened: anything else, an empty string, a file:
  // or javascript: address, or one holding spaces or control characters, is refused with
  // one log line and false. Returns whether the address was handed to the browser.
  bool OpenUrl(std::string_view url);

  virtual void Quit() = 0;

 protected:
  // Called with an address that passed the check.
  virtual bool OpenCheckedUrl(const std::string& url) = 0;
  // Records or ignores a refused address; the check has already logged it.
  virtual void OnRefusedUrl(std::string_view) {}
  // Asks `scene`'s Application service to quit; one log line when there is none.
  static void QuitApplication(Scene* scene);
};

// Whether OpenUrl would hand `url` on; when not and `why` is given, says why.
bool IsOpenableUrl(std::string_view url, std::string* why = nullptr);

}  // namespace bv
