#pragma once
// The Device of the web page (Emscripten builds only): vibration through the browser's
// navigator.vibrate (phones; desktop browsers ignore it), addresses open in a new tab, the
// shipped pages (the privacy policy) from beside the page, and no Quit: a page cannot close
// its own tab, so CanQuit() is false and Quit() only says so.
#include <cstdint>
#include <string>

#include "engine/platform/device.h"

namespace bv {

class WebDevice final : public Device {
 public:
  void Vibrate(int64_t milliseconds) override;
  void Quit() override;
  bool CanQuit() const override { return false; }

 protected:
  bool OpenCheckedUrl(const std::string& url) override;
  bool OpenShippedPage(const std::string& name) override;
};

}  // namespace bv
