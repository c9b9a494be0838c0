#pragma once
// A panel's behaviour: a dimming backdrop behind it while it is shown, and Escape (the
// phone's back button) closes it through its close button.
#include <cstdint>

#include "engine/scene/behaviour.h"

namespace bv {

class Button;

class Menu final : public Cloneable<Menu, Behaviour> {
 public:
  bool DarkBg = false;
  ObjectRef<GameObject> MenuAppearWhenClosed;
  ObjectRef<GameObject> DarkBgObject;  // template of the backdrop
  ObjectRef<Button> CloseButton;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnEndAnim();

  bool CallMethod(std::string_view method) override;
  void RemapReferences(const CloneMap& map) override;

  GameObject* Backdrop() const { return myBg.Get(); }

  // Whether this frame's Escape belongs to a panel: one is shown, or one was shown and
  // this Escape has closed it already (panels and the level controller each read the key
  // in their own frame step, in either order). The back button then only closes panels.
  static bool TakesEscape(const Scene& scene);

 private:
  Routine HideMenu();
  ObjectRef<GameObject> myBg;
  uint64_t escapeFrame_ = 0;  // the frame whose Escape this panel last took, 0 for none
};

}  // namespace bv
