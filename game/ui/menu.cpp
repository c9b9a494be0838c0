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
  if (!GetInput().KeyWentDown(Key::Escape)) return;
  escapeFrame_ = GetScene().GetTime().frame;
  StartRoutine(HideMenu());
}

bool Menu::TakesEscape(const Scene& scene) {
  const uint64_t now = scene.GetTime().frame;
  // Hidden panels count too: the close listener of one may have hidden it this frame.
  for (const GameObject* g : scene.Objects())
    if (const Menu* m = g ? g->GetComponent<Menu>() : nullptr; m && (g->ActiveInHierarchy() || m->escapeFrame_ == now))
      return true;
  return false;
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
