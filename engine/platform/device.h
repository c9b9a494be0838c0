#pragma once
// The phone's own services that the game asks for: vibration, opening a web page, quitting.
//
// Wiring: the engine makes one device at start-up, an SdlDevice (sdl_device.h) in a
// windowed run or a RecordingDevice (recording_device.h) in a headless one, and registers
// it with Scene::SetService<Device>. It has no slot in the tick; every call acts at once.
// Quit() asks the scene's Application service to end the frame loop after this tick.
#include <cstdint>
#include <filesystem>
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
  // A bare page name ("privacy.html", see IsShippedPageName) is a page that ships with the
  // game instead: it opens from the shipped-pages folder, never from the network.
  bool OpenUrl(std::string_view url);

  // Where the pages that ship with the game lie (the assets folder); unset, none opens.
  void SetShippedPagesFolder(std::filesystem::path folder) { pagesFolder_ = std::move(folder); }

  virtual void Quit() = 0;
  // False where the game cannot end itself (a web page cannot close its own tab), so the
  // game offers no Quit there.
  virtual bool CanQuit() const { return true; }

 protected:
  // Called with an address that passed the check.
  virtual bool OpenCheckedUrl(const std::string& url) = 0;
  // Records or ignores a refused address; the check has already logged it.
  virtual void OnRefusedUrl(std::string_view) {}
  // Opens the shipped page `name` (already checked). By default, as a file:// address of
  // the file in the shipped-pages folder, through OpenCheckedUrl; false when it is not there.
  virtual bool OpenShippedPage(const std::string& name);
  // Asks `scene`'s Application service to quit; one log line when there is none.
  static void QuitApplication(Scene* scene);

 private:
  std::filesystem::path pagesFolder_;
};

// Whether OpenUrl would hand `url` on; when not and `why` is given, says why.
bool IsOpenableUrl(std::string_view url, std::string* why = nullptr);

// A page that ships with the game: a plain file name ending in ".html", of letters, digits,
// '-', '_' and '.', not starting with '.' (so no folder and no way out of one).
bool IsShippedPageName(std::string_view name);

// The file:// address of an absolute path, with every byte but [A-Za-z0-9-._~/] encoded.
std::string FileUrl(const std::filesystem::path& absolute);

}  // namespace bv
