#pragma once
// A scene object: a name, a tag, an active flag, its Transform and its components.
// The Scene creates and destroys GameObjects; everyone else holds ObjectRef<GameObject>.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/object_ref.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace bv {

class Scene;

// `c` as a T, or null. A final T is told by the component's exact type: a cast walks the
// class tree and compares type names as strings at each step, and the scene's build asks
// every object's components for a few types hundreds of times.
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_final_v<T>)
    return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}

class GameObject : public Object {
 public:
  GameObject(Scene& scene, std::string name, bool isTemplate);
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool ActiveSelf() const { return activeSelf_; }
  // Active itself and every ancestor active; never true for a template object.
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Runs OnEnable/OnDisable (and first Awake) on the affected subtree at once; routines of
  // behaviours that leave the active hierarchy stop.
  void SetActive(bool active);

  bool IsTemplate() const { return isTemplate_; }
  bool IsDestroyRequested() const { return destroyRequested_; }

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  Scene& GetScene() const { return *scene_; }

  // Adds a component; on a live active object it is woken and enabled at once.
  template <class T, class... A>
  T& AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
    return out;
  }
  // Depth-first, this object first; skips inactive descendants unless asked not to.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // The child's GameObject at `index`, or null.
  GameObject* ChildObject(size_t index) const;

 private:
  friend class Scene;
  friend class Transform;
  void Attach(std::unique_ptr<Component> c);
  void UpdateActiveInHierarchy(bool parentActive);
  template <class F>
  void VisitDepthFirst(bool includeInactive, F&& f) const;

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_;
  bool destroyRequested_ = false;
  bool keepOnLoad_ = false;
  size_t ownedSlot_ = 0;                        // index in the scene's owned list
  size_t liveSlot_ = static_cast<size_t>(-1);   // index in the scene's live list
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class F>
void GameObject::VisitDepthFirst(bool includeInactive, F&& f) const {
  if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
  if (!f(*this)) return;
  for (Transform* child : transform_.Children()) {
    const GameObject& g = child->GetGameObject();
    if (!includeInactive && !g.activeSelf_) continue;
    g.VisitDepthFirst(includeInactive, f);
  }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  VisitDepthFirst(includeInactive, [&](const GameObject& g) {
    if (found) return false;
    found = g.GetComponent<T>();
    return found == nullptr;
  });
  return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  VisitDepthFirst(includeInactive, [&](const GameObject& g) {
    for (T* t : g.GetComponents<T>()) out.push_back(t);
    return true;
  });
  return out;
}

inline Transform& Component::GetTransform() const { return owner_->GetTransform(); }
inline Scene& Component::GetScene() const { return owner_->GetScene(); }
inline bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->ActiveInHierarchy(); }

template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}

// A component of the holder's own object, for a behaviour that needs it every frame.
// Components stay on their object until it is destroyed, so once found it is kept; until
// then every Get looks again. A copy (a cloned behaviour) finds its own object's.
template <class T>
class SiblingComponent {
 public:
  SiblingComponent() = default;
  SiblingComponent(const SiblingComponent&) {}
  SiblingComponent& operator=(const SiblingComponent&) {
    found_ = nullptr;
    return *this;
  }

  T* Get(const Component& holder) {
    if (!found_) found_ = holder.GetComponent<T>();
    return found_;
  }

 private:
  T* found_ = nullptr;
};

// The same for a component on the holder's object or below it, as GetComponentInChildren
// finds it (a brick's counter label). Kept while it lives, stays active and stays below
// the holder; otherwise the next Get looks again. A copy finds its own object's.
template <class T>
class ChildComponent {
 public:
  ChildComponent() = default;
  ChildComponent(const ChildComponent&) {}
  ChildComponent& operator=(const ChildComponent&) {
    found_ = nullptr;
    return *this;
  }

  T* Get(const Component& holder) {
    T* t = found_.Get();
    if (t && t->GetGameObject().ActiveInHierarchy() && t->GetTransform().IsChildOf(holder.GetTransform())) return t;
    t = holder.GetGameObject().template GetComponentInChildren<T>();
    found_ = t;
    return t;
  }

 private:
  ObjectRef<T> found_;
};

}  // namespace bv
