/*
 * Counts quit requests and stores accepted addresses without opening a browser.
 */
#include "engine/platform/recording_device.h"

namespace bv {

void RecordingDevice::Quit() {
  ++quits_;
  if (scene_) QuitApplication(scene_);
}

bool RecordingDevice::OpenCheckedUrl(const std::string& url) {
  opened_.push_back(url);
  return true;
}

}  // namespace bv
