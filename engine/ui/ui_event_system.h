#pragma once
// Turns the pointer into presses, drags and clicks of the UI controls, and answers whether
// a screen point is over the interface. It fills the engine's pointer slot (step 4 of the
// tick, after Start and before Update) and is a scene service, so game code reaches it with
// scene.GetService<UiEventSystem>().
//
// One press, from went-down to went-up:
//   - on the press, the topmost element under the pointer that takes the pointer
//     (raycastTarget) is hit; its control is the Selectable on it or on its nearest
//     ancestor. A hit with no control, or a control that is not interactable, swallows
//     the press. Nothing hit: the press is not the interface's.
//   - while held, a slider follows the pointer (also in the frame of the press).
//   - on the release, if the topmost element under the pointer belongs to the same
//     control, that control is clicked once (Button: onClick; Toggle: flips).
//   - a control that is deactivated, disabled or made non-interactable while held loses
//     the press without a click.
#include <vector>

#include "engine/core/object_ref.h"
#include "engine/input/input.h"
#include "engine/scene/systems.h"
#include "engine/ui/selectable.h"

namespace bv {

class GameObject;
class Scene;

class UiEventSystem final : public PointerSystem {
 public:
  // Registers itself as `scene`'s UiEventSystem service; the scene must outlive it.
  explicit UiEventSystem(Scene& scene);
  ~UiEventSystem() override;
  UiEventSystem(const UiEventSystem&) = delete;
  UiEventSystem& operator=(const UiEventSystem&) = delete;

  // The elements under a screen point that take the pointer, topmost first (the reverse
  // of the draw order). Uses the scene input's current screen size.
  std::vector<GameObject*> RaycastAll(PointerPosition p) const;
  // True when at least one element under the point takes the pointer.
  bool IsPointerOverUi(PointerPosition p) const;

  void HandlePointer(Scene& scene) override;

  // The control held down by the pointer right now, or null.
  Selectable* Pressed() const { return pressed_.Get(); }

 private:
  Selectable* ControlAt(PointerPosition p) const;
  void Press(PointerPosition p);
  void Drag(PointerPosition p);
  void Release(PointerPosition p);
  void Drop();

  Scene* scene_;
  ObjectRef<Selectable> pressed_;
};

}  // namespace bv
