/*
 * Turns each frame's pointer state into calls on at most one held control, remembered in pressed_.
 * HandlePointer first drops a control that can no longer be held, then runs Press, Drag or
 * Release. Hit tests walk the draw list backwards, so what is drawn last is hit first. Drop clears
 * pressed_ and the control's pressed state together.
 */
#include "engine/ui/ui_event_system.h"

#include <cassert>

#include "engine/scene/scene.h"
#include "engine/ui/ui_layout.h"

namespace bv {
namespace {

bool TakesPointer(const UiDrawItem& item) {
  return (item.image && item.image->raycastTarget) || (item.text && item.text->raycastTarget);
}

// The nearest enabled control on the element or above it.
Selectable* OwningControl(GameObject& element) {
  // A disabled control is passed over and the search goes on upwards; a non-interactable one is
  // still returned, so Press can swallow the press.
  for (Transform* t = &element.GetTransform(); t; t = t->Parent())
    for (Selectable* s : t->GetGameObject().GetComponents<Selectable>())
      if (s->IsEnabled()) return s;
  return nullptr;
}

bool StillHeld(const Selectable& s) { return s.IsPressed() && s.IsActiveAndEnabled() && s.IsInteractable(); }

}  // namespace

UiEventSystem::UiEventSystem(Scene& scene) : scene_(&scene) { scene.SetService<UiEventSystem>(this); }

UiEventSystem::~UiEventSystem() {
  // Another system may have taken the slot since; clearing it then would unregister the wrong one.
  if (scene_->GetService<UiEventSystem>() == this) scene_->SetService<UiEventSystem>(nullptr);
}

std::vector<GameObject*> UiEventSystem::RaycastAll(PointerPosition p) const {
  Input& input = scene_->GetInput();
  std::vector<UiDrawItem> items = BuildDrawList(*scene_, input.ScreenWidth(), input.ScreenHeight());
  std::vector<GameObject*> hits;
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (TakesPointer(*it) && it->rect.Contains(p.x, p.y)) hits.push_back(it->object);
  return hits;
}

bool UiEventSystem::IsPointerOverUi(PointerPosition p) const { return !RaycastAll(p).empty(); }

void UiEventSystem::HandlePointer(Scene& scene) {
  assert(&scene == scene_ && "UiEventSystem handles the pointer of the scene it was made for");
  const Input& input = scene.GetInput();
  PointerPosition p = input.Pointer();
  bool down = input.PointerWentDown(), up = input.PointerWentUp();
  if (Selectable* s = pressed_.Get(); s && !StillHeld(*s)) Drop();

  // Both in one frame: held at the end means an earlier press ended and a new one began
  // (a quick double tap; input keeps only the latest position, so the release is judged
  // there); otherwise it was a tap inside the frame.
  bool releaseFirst = down && up && input.PointerHeld();
  if (releaseFirst) Release(p);
  // A tap inside one frame runs Press here and Release below in the same call.
  if (down)
    Press(p);
  else if (input.PointerHeld())
    Drag(p);
  if (up && !releaseFirst) Release(p);
}

Selectable* UiEventSystem::ControlAt(PointerPosition p) const {
  std::vector<GameObject*> hits = RaycastAll(p);
  // Only the topmost hit is asked, so a button behind an unrelated panel is not found.
  return hits.empty() ? nullptr : OwningControl(*hits.front());
}

void UiEventSystem::Press(PointerPosition p) {
  Drop();
  Selectable* s = ControlAt(p);
  if (!s || !s->IsInteractable()) return;
  pressed_ = s;
  s->SetPressed(true);
  Rect r = ScreenRect(s->GetGameObject(), scene_->GetInput().ScreenWidth(), scene_->GetInput().ScreenHeight());
  s->PointerDown(p, r);
  // PointerDown can run code that disables the control or ends the press, so the hold is checked
  // again.
  if (StillHeld(*s)) s->PointerDrag(p, r);
}

void UiEventSystem::Drag(PointerPosition p) {
  Selectable* s = pressed_.Get();
  if (!s) return;
  s->PointerDrag(p,
                 ScreenRect(s->GetGameObject(), scene_->GetInput().ScreenWidth(), scene_->GetInput().ScreenHeight()));
}

void UiEventSystem::Release(PointerPosition p) {
  Selectable* s = pressed_.Get();
  if (!s) return;
  // Decided before Drop, because StillHeld needs the control still pressed. The click comes last,
  // so a handler finds Pressed() null.
  bool click = StillHeld(*s) && ControlAt(p) == s;
  Drop();
  if (click) s->PointerClick();
}

void UiEventSystem::Drop() {
  if (Selectable* s = pressed_.Get()) s->SetPressed(false);
  pressed_ = nullptr;
}

}  // namespace bv
