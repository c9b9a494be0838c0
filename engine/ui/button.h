#pragma once
// A push button: a press and a release over the same button is one click.
#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace bv {

class Button final : public Cloneable<Button, Selectable> {
 public:
  // Scene-bound listeners run first, then run-time ones in the order added. Code may also
  // fire it directly (a panel's Escape fires its close button) with onClick.Invoke().
  Event<> onClick;

  Button() = default;
  // A copy keeps the scene-bound listeners (pointed at the copy's own objects by
  // RemapReferences) and drops the run-time ones: code added those for the original.
  Button(const Button& o);

  void RemapReferences(const CloneMap& map) override;

 protected:
  void PointerClick() override { onClick.Invoke(); }
};

}  // namespace bv
