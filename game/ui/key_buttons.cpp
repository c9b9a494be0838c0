/*
 * Turns key presses into button clicks, after a raycast at the button's centre shows that nothing
 * else lies on top.
 */
#include "game/ui/key_buttons.h"

#include <algorithm>

#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_layout.h"

namespace bv {

bool IsReachable(Scene& scene, const Button& button) {
  if (!button.IsActiveAndEnabled() || !button.IsInteractable()) return false;
  const UiEventSystem* ui = scene.GetService<UiEventSystem>();
  const Input& in = scene.GetInput();
  const Rect r = ScreenRect(button.GetGameObject(), in.ScreenWidth(), in.ScreenHeight());
  if (!ui || r.width <= 0 || r.height <= 0) return false;
  const std::vector<GameObject*> hits = ui->RaycastAll({r.x + r.width / 2, r.y + r.height / 2});
  // The topmost hit may be a label inside the button, so the test goes by ancestry, not identity.
  return !hits.empty() && hits.front()->GetTransform().IsChildOf(button.GetTransform());
}

void KeyButtons::Update() {
  const Input& in = GetInput();
  for (const Binding& b : Bindings) {
    if (std::none_of(b.keys.begin(), b.keys.end(), [&](Key k) { return in.KeyWentDown(k); })) continue;
    for (const ObjectRef<Button>& ref : b.buttons)
      if (Button* button = ref.Get(); button && IsReachable(GetScene(), *button)) {
        button->onClick.Invoke();
        break;
      }
  }
}

void KeyButtons::RemapReferences(const CloneMap& map) {
  for (Binding& b : Bindings)
    for (ObjectRef<Button>& ref : b.buttons) map.RemapInPlace(ref);
}

}  // namespace bv
