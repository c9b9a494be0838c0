#pragma once
// The options' fullscreen toggle: it shows the window's state whenever it is on screen (F11
// may have changed it meanwhile) and switches the window when flipped. With no window (a
// headless run) flipping it changes nothing.
#include "engine/scene/behaviour.h"

namespace bv {

class Toggle;

class FullscreenSwitch : public Cloneable<FullscreenSwitch, Behaviour> {
 public:
  ObjectRef<Toggle> Switch;

  void Update() override;
  void Flipped(bool on);
};

}  // namespace bv
