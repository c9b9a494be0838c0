#include "game/ui/menu.h"

#include "engine/scene/scene.h"
#include "engine/ui/button.h"

namespace bv {

void Menu::OnEnable() {
  if (!DarkBg) return;
  const GameObject* tmpl = DarkBgObject.Get();
  if (!tmpl) return;
  Transform& panel = GetTransform();
  // The copy takes the panel's place among its siblings, so it draws just behind it.
  GameObject& bg = GetScene().Instantiate(*tmpl, panel.Parent());
  bg.GetTransform().SetSiblingIndex(panel.SiblingIndex());
  myBg = &bg;
}

void Menu::OnDisable() {
  if (GameObject* bg = myBg.Get()) GetScene().Destroy(bg);
  myBg = nullptr;
}

void Menu::Update() {
  if (GetInput().KeyWentDown(Key::Escape)) StartRoutine(HideMenu());
}

Routine Menu::HideMenu() {
  if (Button* close = CloseButton.Get()) close->onClick.Invoke();
  co_await EndOfFrame();
  if (GameObject* next = MenuAppearWhenClosed.Get()) next->SetActive(true);
  GetGameObject().SetActive(false);
}

void Menu::OnEndAnim() { GetGameObject().SetActive(false); }

bool Menu::CallMethod(std::string_view method) {
  if (method != "OnEndAnim") return false;
  OnEndAnim();
  return true;
}

void Menu::RemapReferences(const CloneMap& map) {
  map.RemapInPlace(MenuAppearWhenClosed);
  map.RemapInPlace(CloseButton);
}

}  // namespace bv
