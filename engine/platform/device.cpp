/*
 * Checks addresses before a device opens them, and passes quit requests to the scene's Application
 * service. OpenUrl hands an address to the device's own OpenCheckedUrl after IsOpenableUrl accepts
 * it. A refused one is logged, then given to OnRefusedUrl.
 */
#include "engine/platform/device.h"

#include <cctype>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/systems.h"

namespace bv {
namespace {

// Only `s` is folded to lower case, so `prefix` must already be in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url, std::string* why) {
  auto refuse = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (url.empty()) return refuse("the address is empty");
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f)
      return refuse("it holds a space, a control character or a non-ASCII byte (percent-encode them)");
  // The scheme's length doubles as the match result, with 0 for neither. The host must begin at
  // that index, so a third slash there means there is none.
  size_t schemeLength = StartsWithNoCase(url, "https://") ? 8 : StartsWithNoCase(url, "http://") ? 7 : 0;
  if (schemeLength == 0) return refuse("only http:// and https:// addresses are opened");
  if (url.size() == schemeLength || url[schemeLength] == '/') return refuse("it names no host");
  return true;
}

bool Device::OpenUrl(std::string_view url) {
  std::string why;
  if (!IsOpenableUrl(url, &why)) {
    LogEngine("device", "refused to open '" + Printable(url) + "': " + why);
    OnRefusedUrl(url);
    return false;
  }
  return OpenCheckedUrl(std::string(url));
}

void Device::QuitApplication(Scene* scene) {
  Application* app = scene ? scene->GetService<Application>() : nullptr;
  if (!app) {
    LogEngine("device", "quit requested, but no Application service is registered with the scene; "
                        "the engine registers itself as one");
    return;
  }
  app->Quit();
}

}  // namespace bv
