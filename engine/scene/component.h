#pragma once
// Components live on a GameObject, which owns them. Behaviours (behaviour.h) are the
// components that game code writes.
//
// Lifecycle, per component, in this order:
//   Awake      once, when its object is first active in the hierarchy: inside the call
//              that creates the object (or adds the component, or activates the object).
//   OnEnable   each time it becomes active and enabled (right after Awake the first time).
//   Start      once, at the start-step of the first frame after it was first enabled, so
//              whoever created the object can fill its fields in between.
//   Update     every frame while active and enabled, from the frame Start ran on; a
//              component enabled while the frame's updates run waits for the next frame,
//              so the key press that opened a panel does not also reach the panel.
//   OnContactBegin/Stay/End  from the physics step, with the other object.
//   OnDisable  each time it stops being active and enabled (also before OnDestroy).
//   OnDestroy  once, when the destruction of its object takes effect (end of frame).
// Components of template objects get none of these calls; their copies do.
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/core/clone_map.h"
#include "engine/core/object.h"
#include "engine/scene/contact.h"

namespace bv {

class GameObject;
class Transform;
class Scene;

class Component : public Object {
 public:
  ~Component() override;

  GameObject& GetGameObject() const { return *owner_; }
  // Inline in game_object.h, where the object is complete: these are read every tick.
  inline Transform& GetTransform() const;
  inline Scene& GetScene() const;

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  inline bool IsActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDestroy() {}
  virtual void OnContactBegin(const Contact&) {}
  virtual void OnContactStay(const Contact&) {}
  virtual void OnContactEnd(const Contact&) {}

  // Calls one of this component's operations by name (delayed calls, animation events).
  // Override to list the operations that may be called so; false when `method` is unknown.
  virtual bool CallMethod(std::string_view method);

  // A deep copy with every field; references are remapped afterwards by RemapReferences.
  virtual std::unique_ptr<Component> Clone() const = 0;
  // False when the type keeps the empty Update above: the scene's update pass then never
  // calls it. Cloneable answers from the type itself.
  virtual bool HasUpdate() const { return true; }
  // True for a type whose Update only feeds the picture: a scene that draws no frames
  // leaves it out of the update pass until it draws again.
  virtual bool UpdatesOnlyWhenDrawn() const { return false; }
  // After a template tree was copied: point references into the template at the copies.
  virtual void RemapReferences(const CloneMap&) {}

 protected:
  Component() = default;
  // For a component whose Update has been found to have nothing left to do for the rest of
  // its life (a brick that never moves): the update pass stops calling it, from the next
  // pass on, for good. A copy made later is called again.
  void StopUpdates();

  // Copies fields only: the copy belongs to no object until it is attached.
  Component(const Component& o) : Object(o), enabled_(o.enabled_) {}

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool live_ = false;  // OnEnable called and OnDisable not yet
  uint64_t enabledInPass_ = 0;  // the update pass during which it was last enabled, if any
  size_t updateSlot_ = static_cast<size_t>(-1);  // index in the scene's update list, if listed
  bool updatesStopped_ = false;                    // StopUpdates was called: never listed again
};

// Gives a component its Clone() through its copy constructor.
template <class Derived, class Base = Component>
class Cloneable : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  // A type that declares no Update of its own (nor inherits one but Component's) names
  // Component's member here.
  bool HasUpdate() const override {
    return !std::is_same_v<decltype(&Derived::Update), void (Component::*)()>;
  }
};

}  // namespace bv
