#pragma once
// A Device that touches no hardware and remembers every request, for tests and headless
// runs. Given a scene, Quit() also reaches that scene's Application service, so a bot
// pressing the quit button ends a headless run as it would end the game.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/device.h"

namespace bv {

class Scene;

class RecordingDevice final : public Device {
 public:
  explicit RecordingDevice(Scene* scene = nullptr) : scene_(scene) {}

  void Vibrate(int64_t milliseconds) override { vibrations_.push_back(milliseconds); }
  void Quit() override;

  // Lengths as requested, in order.
  const std::vector<int64_t>& Vibrations() const { return vibrations_; }
  // Addresses that passed the check, in order.
  const std::vector<std::string>& OpenedUrls() const { return opened_; }
  const std::vector<std::string>& RefusedUrls() const { return refused_; }
  int QuitRequests() const { return quits_; }

 protected:
  bool OpenCheckedUrl(const std::string& url) override;
  void OnRefusedUrl(std::string_view url) override { refused_.emplace_back(url); }

 private:
  Scene* scene_;
  std::vector<int64_t> vibrations_;
  std::vector<std::string> opened_;
  std::vector<std::string> refused_;
  int quits_ = 0;
};

}  // namespace bv
