#include "engine/platform/web_device.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/core/log.h"

namespace bv {
namespace {

// A new tab, cut off from the game's page (noopener): what opens there cannot script it.
// With noopener the browser tells nothing back, so handing it over is all there is.
bool OpenInTab(const std::string& address) {
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, address.c_str());
  return true;
}

}  // namespace

void WebDevice::Vibrate(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  // As on the desktop: longer than a few seconds is a mistake in a setting.
  const int duration = static_cast<int>(std::min<int64_t>(milliseconds, 5000));
  EM_ASM({ if (navigator.vibrate) navigator.vibrate($0); }, duration);
}

void WebDevice::Quit() { LogEngine("device", "quit asked for, but a web page cannot close itself; close the tab"); }

bool WebDevice::OpenCheckedUrl(const std::string& url) { return OpenInTab(url); }

// Beside index.html, so the address is relative to the page.
bool WebDevice::OpenShippedPage(const std::string& name) { return OpenInTab(name); }

}  // namespace bv
