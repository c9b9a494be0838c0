#pragma once
// A panel's behaviour: a dimming backdrop behind it while it is shown, and Escape (the
// phone's back button) closes it through its close button.
#include "engine/scene/behaviour.h"

namespace bv {

class Button;

class Menu : public Cloneable<Menu, Behaviour> {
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

 private:
  Routine HideMenu();
  ObjectRef<GameObject> myBg;
};

}  // namespace bv
