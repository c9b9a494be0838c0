#pragma once
// A short message on screen: Show() puts its object up, and it takes itself down again
// after `Seconds` of real time (a fast-forwarded volley does not shorten it). Showing it again while it is up starts the time over.
#include "engine/scene/behaviour.h"

namespace bv {

class Notice : public Cloneable<Notice, Behaviour> {
 public:
  float Seconds = 3;

  void Show();
  void Update() override;

  float SecondsLeft() const { return left_; }

 private:
  float left_ = 0;
};

}  // namespace bv
