#pragma once
// Keys that stand for a click on a button, for a keyboard beside the mouse: Space or Enter
// presses a panel's main button, R is Recall, F is fast-forward. A key presses the first of
// its buttons that a click at the button's centre would reach (shown, interactable, with
// nothing over it), so it never acts behind a panel, a notice or an advert, and it does
// exactly what the click would, its sound included.
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/behaviour.h"

namespace bv {

class Button;

// Whether a click at the centre of `button` would reach it now.
bool IsReachable(Scene& scene, const Button& button);

class KeyButtons : public Cloneable<KeyButtons, Behaviour> {
 public:
  struct Binding {
    std::vector<Key> keys;
    std::vector<ObjectRef<Button>> buttons;  // the first reachable one is pressed
  };
  std::vector<Binding> Bindings;

  void Update() override;
  void RemapReferences(const CloneMap& map) override;
};

}  // namespace bv
