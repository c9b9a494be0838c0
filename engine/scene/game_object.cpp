#include "engine/scene/game_object.h"

#include <algorithm>

#include "engine/scene/scene.h"

namespace bv {

GameObject::GameObject(Scene& scene, std::string name, bool isTemplate)
    : scene_(&scene), name_(std::move(name)), isTemplate_(isTemplate), transform_(*this) {}

void GameObject::SetName(std::string name) {
  name_ = std::move(name);
  ++scene_->namings_;
}

GameObject::~GameObject() {
  if (!transform_.listed_) return;
  // Order does not matter to the taker, and a scene that nobody takes from stays as long
  // as its listed transforms.
  std::vector<Transform*>& list = scene_->changedTransforms_;
  // std::find, not the ranges form: the web build's standard library has no ranges algorithms.
  auto it = std::find(list.begin(), list.end(), &transform_);
  *it = list.back();
  list.pop_back();
}

GameObject* GameObject::ChildObject(size_t index) const {
  Transform* t = transform_.Child(index);
  return t ? &t->GetGameObject() : nullptr;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (isTemplate_) return;
  Transform* parent = transform_.Parent();
  UpdateActiveInHierarchy(parent ? parent->GetGameObject().ActiveInHierarchy() : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  if (isTemplate_) return;
  // Settle every flag of the subtree first, so callbacks see a consistent hierarchy.
  std::vector<GameObject*> changed;
  struct Walk {
    static void Run(GameObject& g, bool parentActive, std::vector<GameObject*>& out) {
      bool now = parentActive && g.activeSelf_;
      if (now == g.activeInHierarchy_) return;
      g.activeInHierarchy_ = now;
      out.push_back(&g);
      for (Transform* c : g.transform_.Children()) Run(c->GetGameObject(), now, out);
    }
  };
  Walk::Run(*this, parentActive, changed);
  for (GameObject* g : changed) {
    if (g->activeInHierarchy_)
      scene_->Activate(*g);
    else
      scene_->Deactivate(*g);
  }
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.owner_ = this;
  components_.push_back(std::move(c));
  if (!isTemplate_) scene_->ListForUpdate(ref);
  if (!isTemplate_ && activeInHierarchy_) {
    if (!ref.awoken_) {
      ref.awoken_ = true;
      ref.Awake();
    }
    if (ref.enabled_ && activeInHierarchy_) scene_->EnableComponent(ref);
  }
}

}  // namespace bv
