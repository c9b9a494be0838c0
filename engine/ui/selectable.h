#pragma once
// The common part of the controls a player presses: Button, Toggle and Slider. The UI event
// system (ui_event_system.h) finds the control of the element under a press (the element's
// own or its nearest ancestor's), tells it about the press, the drag while held and the
// click, and keeps its pressed look.
//
// The look lives on the target image as a tint (UiImage::tint), so game code may recolour
// the image (`color`) at any time, even while the control is held, without the release
// undoing it.
#include "engine/core/color.h"
#include "engine/core/object_ref.h"
#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_image.h"

namespace bv {

class Selectable : public Component {
 public:
  // The image that shows the pressed and disabled looks; when not set, the UiImage on the
  // control's own object.
  ObjectRef<UiImage> targetGraphic;
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  // A control that is not interactable still takes the pointer (it blocks what lies
  // behind it) but never clicks, toggles or drags.
  bool IsInteractable() const { return interactable_; }
  void SetInteractable(bool interactable);
  // Held down by the pointer right now.
  bool IsPressed() const { return pressed_; }

  void OnEnable() override { RefreshTint(); }
  void OnDisable() override;
  void RemapReferences(const CloneMap& map) override;

 protected:
  Selectable() = default;
  Selectable(const Selectable&) = default;

  // Called by the event system, in this order for one press: PointerDown on the press,
  // PointerDrag on every later frame while held (and on the press frame), PointerClick
  // when released over the same control. `screenRect` is the control's rectangle.
  virtual void PointerDown(PointerPosition, const Rect& /*screenRect*/) {}
  virtual void PointerDrag(PointerPosition, const Rect& /*screenRect*/) {}
  virtual void PointerClick() {}

 private:
  friend class UiEventSystem;
  void SetPressed(bool pressed);
  void RefreshTint();
  UiImage* TargetImage() const;

  bool interactable_ = true;
  bool pressed_ = false;
  // The HUD sets its buttons' interactable state every frame, and each setting tints.
  mutable SiblingComponent<UiImage> ownImage_;
};

}  // namespace bv
