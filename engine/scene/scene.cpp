/*
 * Keeps every GameObject in owned_ and the live ones also in objects_, and drives their components
 * from Awake to OnDestroy. Objects and components remember their index in these lists, so
 * destroying one only leaves an empty slot, and FlushDestroys later closes the gaps and renumbers
 * the rest. Enabling a component queues its Start, RunStarts empties that queue, and RunUpdates
 * then walks a prepared list of components that have an Update. Destroy and LoadScene only record
 * a request, which is carried out at a later step of the frame.
 */
#include "engine/scene/scene.h"

#include <algorithm>

#include "engine/core/log.h"

namespace bv {

Scene::Scene() : routines_(time_) {}

Scene::~Scene() { Clear(); }

// --- Creating -------------------------------------------------------------------------

GameObject& Scene::NewObject(std::string name, bool isTemplate) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name), isTemplate);
  GameObject& g = *owned;
  g.ownedSlot_ = owned_.size();
  owned_.push_back(std::move(owned));
  if (!isTemplate) {
    g.liveSlot_ = objects_.size();
    objects_.push_back(&g);
    // A kept name search is redone when this count changes. Templates leave it alone because
    // searches don't see them.
    ++namings_;
  }
  return g;
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  GameObject& g = NewObject(std::move(name), false);
  // A live object can't hang under a template, so such a parent is dropped and the object becomes
  // a root.
  if (parent && parent->GetGameObject().IsTemplate()) parent = nullptr;
  g.transform_.parent_ = parent;
  if (parent)
    parent->children_.push_back(&g.transform_);
  else
    roots_.push_back(&g.transform_);
  // Set directly, since the new object has no components to wake yet.
  g.activeInHierarchy_ = parent ? parent->GetGameObject().ActiveInHierarchy() : true;
  return g;
}

GameObject& Scene::CreateTemplate(std::string name) { return NewObject(std::move(name), true); }

GameObject& Scene::CreateTemplateChild(GameObject& parent, std::string name) {
  GameObject& g = NewObject(std::move(name), true);
  g.transform_.parent_ = &parent.transform_;
  parent.transform_.children_.push_back(&g.transform_);
  return g;
}

// Copies depth first and records each original with its copy in `map`, for Spawn to redirect
// references afterwards. The copies keep activeInHierarchy_ false throughout, so no component
// callback for activation runs on a half-built tree.
GameObject& Scene::CopyTree(const GameObject& original, Transform* parent, CloneMap& map, bool asTemplate) {
  GameObject& g = NewObject(original.name_, asTemplate);
  map.Add(&original, &g);
  g.tag_ = original.tag_;
  g.activeSelf_ = original.activeSelf_;
  g.transform_.localPosition_ = original.transform_.localPosition_;
  g.transform_.localRotation_ = original.transform_.localRotation_;
  g.transform_.localScale_ = original.transform_.localScale_;
  g.transform_.parent_ = parent;
  if (parent)
    parent->children_.push_back(&g.transform_);
  else if (!asTemplate)
    roots_.push_back(&g.transform_);
  for (auto& c : original.components_) {
    std::unique_ptr<Component> copy = c->Clone();
    map.Add(c.get(), copy.get());
    copy->owner_ = &g;
    g.components_.push_back(std::move(copy));
    // Listed even though the copy isn't active yet; RunUpdates checks for that on each pass.
    if (!asTemplate) ListForUpdate(*g.components_.back());
  }
  for (Transform* child : original.transform_.children_) CopyTree(child->GetGameObject(), &g.transform_, map, asTemplate);
  return g;
}

GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
  return Spawn(original, parent, nullptr, nullptr);
}

GameObject& Scene::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  return Spawn(original, parent, &position, &rotation);
}

GameObject& Scene::Spawn(const GameObject& original, Transform* parent, const Vector3* position,
                         const Quaternion* rotation) {
  if (parent && parent->GetGameObject().IsTemplate()) parent = nullptr;
  CloneMap map;
  GameObject& copy = CopyTree(original, parent, map, false);
  if (position) copy.transform_.SetPosition(*position);
  if (rotation) copy.transform_.SetRotation(*rotation);
  // References inside the tree point at the copies before anything of the copy runs.
  struct Remap {
    static void Run(GameObject& g, const CloneMap& m) {
      for (auto& c : g.components_) c->RemapReferences(m);
      for (Transform* t : g.transform_.children_) Run(t->GetGameObject(), m);
    }
  };
  Remap::Run(copy, map);
  // Awake and OnEnable run inside this call, for the parts of the copy that are active.
  copy.UpdateActiveInHierarchy(parent ? parent->GetGameObject().ActiveInHierarchy() : true);
  return copy;
}

// --- Lifecycle ------------------------------------------------------------------------

void Scene::Activate(GameObject& g) {
  // Goes by index because Awake or OnEnable may add components and make the vector reallocate. The
  // Component reference stays valid, as each component has its own allocation.
  for (size_t i = 0; i < g.components_.size(); ++i) {
    Component& c = *g.components_[i];
    if (!c.awoken_) {
      // Set before the call, so that if Awake switches its object off and on again, it isn't
      // entered a second time.
      c.awoken_ = true;
      c.Awake();
      if (!g.activeInHierarchy_) return;  // Awake deactivated its own object
    }
    if (c.enabled_) EnableComponent(c);
  }
}

void Scene::Deactivate(GameObject& g) {
  for (size_t i = 0; i < g.components_.size(); ++i) {
    Component& c = *g.components_[i];
    // Done for disabled components too, which DisableComponent would pass over. Delayed calls are
    // left pending here; DestroyNow is what cancels them.
    routines_.StopOwnedBy(c.Id());
    DisableComponent(c);
  }
}

void Scene::EnableComponent(Component& c) {
  // live_ pairs the callbacks: no second OnEnable without an OnDisable between them.
  if (c.live_) return;
  c.live_ = true;
  // Zero outside an update pass. Inside one it is the pass number, which makes RunUpdates skip the
  // component until the next pass.
  c.enabledInPass_ = updatePass_;
  c.OnEnable();
  QueueStart(c);
}

void Scene::DisableComponent(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  c.OnDisable();
}

void Scene::QueueStart(Component& c) {
  // Start runs once per component, and switching a component off and on before RunStarts must not
  // queue it twice.
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.push_back(ObjectRef<Component>(&c));
}

// --- Destroying -----------------------------------------------------------------------

void Scene::Destroy(GameObject* object, float delaySeconds) {
  if (!object || object->IsTemplate()) return;
  if (delaySeconds > 0) {
    // The object may be gone when the delay ends, so the call holds a reference that can turn null
    // instead of a pointer. destroyRequested_ stays false meanwhile, so an immediate Destroy still
    // works during the wait.
    ObjectRef<GameObject> ref(object);
    routines_.CallLater(ObjectId{}, delaySeconds, [this, ref] {
      if (GameObject* g = ref.Get()) Destroy(g);
    });
    return;
  }
  if (object->destroyRequested_) return;
  object->destroyRequested_ = true;
  destroyQueue_.push_back(ObjectRef<GameObject>(object));
}

// Destroys the object and its subtree at once, and `g` is dangling on return. Each child detaches
// itself from its parent as it goes, which is what ends the loops over children_.
void Scene::DestroyNow(GameObject& g) {
  // Children first, so a parent's OnDestroy never sees half-destroyed children.
  while (!g.transform_.children_.empty()) DestroyNow(g.transform_.children_.back()->GetGameObject());
  if (g.activeInHierarchy_ && !g.isTemplate_) {
    // Cleared first, so OnDisable already sees its object as inactive.
    g.activeInHierarchy_ = false;
    Deactivate(g);
  }
  for (auto& c : g.components_) {
    routines_.StopOwnedBy(c->Id());
    routines_.CancelCallsOwnedBy(c->Id());
    // A component that was never woken gets no OnDestroy.
    if (c->awoken_) c->OnDestroy();
  }
  for (auto& c : g.components_) Unlist(*c);
  // OnDestroy may have parented new objects under this one.
  while (!g.transform_.children_.empty()) DestroyNow(g.transform_.children_.back()->GetGameObject());
  g.transform_.DetachFromParent();
  // The slot is emptied, not erased, so the indices held by other objects stay right. With A, B, C
  // in slots 0 to 2, destroying B leaves C at 2 until FlushDestroys moves it to 1.
  if (g.liveSlot_ != static_cast<size_t>(-1)) objects_[g.liveSlot_] = nullptr;
  objectsDirty_ = true;
  owned_[g.ownedSlot_].reset();
}

void Scene::FlushDestroys() {
  // Callbacks may request more destroys; the loop carries those out in the same flush.
  while (!destroyQueue_.empty()) {
    // The queue is moved out first, because a push during the walk would invalidate the iteration.
    // A reference comes up null when its object already went as part of an earlier entry's
    // subtree.
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& ref : queue)
      if (GameObject* g = ref.Get()) DestroyNow(*g);
  }
  if (updateListHoles_) {
    updateListHoles_ = false;
    std::erase(updateList_, nullptr);
    for (size_t i = 0; i < updateList_.size(); ++i) updateList_[i]->updateSlot_ = i;
  }
  if (!objectsDirty_) return;
  objectsDirty_ = false;
  // Erasing keeps the remaining order, so objects_ stays in creation order and the slots can
  // simply be renumbered.
  std::erase(objects_, nullptr);
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->liveSlot_ = i;
  std::erase_if(owned_, [](auto& p) { return !p; });
  for (size_t i = 0; i < owned_.size(); ++i) owned_[i]->ownedSlot_ = i;
}

void Scene::Unlist(Component& c) {
  if (c.updateSlot_ == static_cast<size_t>(-1)) return;
  // A null keeps the other components' slots valid, as well as the index loop of a pass that may
  // be running.
  updateList_[c.updateSlot_] = nullptr;
  c.updateSlot_ = static_cast<size_t>(-1);
  updateListHoles_ = true;
}

void Scene::ListForUpdate(Component& c) {
  const GameObject& g = *c.owner_;
  if (g.isTemplate_ || c.updateSlot_ != static_cast<size_t>(-1) || !Updates(c)) return;
  // Appending keeps the pass order while the object is the newest one listed; otherwise
  // the list is rebuilt before the next pass.
  const Component* last = nullptr;
  // Trailing nulls are skipped to find the last component still listed. If its object has live
  // slot 7, a component for slot 7 or 9 is appended, while one for slot 3 must come earlier and
  // forces a rebuild.
  for (size_t i = updateList_.size(); i-- > 0 && !last;) last = updateList_[i];
  if (last && last->owner_->liveSlot_ > g.liveSlot_) {
    updateListStale_ = true;
    return;
  }
  c.updateSlot_ = updateList_.size();
  updateList_.push_back(&c);
}

void Scene::RebuildUpdateList() {
  updateListStale_ = updateListHoles_ = false;
  // Slots are reset before refilling, so a component that no longer qualifies ends up marked as
  // unlisted.
  for (Component* c : updateList_)
    if (c) c->updateSlot_ = static_cast<size_t>(-1);
  updateList_.clear();
  for (GameObject* g : objects_) {
    if (!g) continue;
    for (auto& c : g->components_)
      if (Updates(*c)) {
        c->updateSlot_ = updateList_.size();
        updateList_.push_back(c.get());
      }
  }
}

void Scene::KeepOnLoad(GameObject& object) {
  // LoadSceneNow looks at the flag on root objects only, so a kept object has to be a root. Its
  // world placement is preserved.
  if (object.transform_.parent_) object.transform_.SetParent(nullptr, true);
  object.keepOnLoad_ = true;
}

void Scene::Clear() {
  // Templates aren't in roots_, so they go with owned_.clear() and get no OnDestroy. The loop
  // before it rechecks roots_, and so also takes roots that an OnDestroy creates.
  routines_.Clear();
  while (!roots_.empty()) DestroyNow(roots_.back()->GetGameObject());
  owned_.clear();
  changedTransforms_.clear();
  objects_.clear();
  updateList_.clear();
  updateListHoles_ = updateListStale_ = false;
  startQueue_.clear();
  destroyQueue_.clear();
  objectsDirty_ = false;
}

// --- Finding --------------------------------------------------------------------------

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (GameObject* g : objects_)
    if (g && g->activeInHierarchy_ && g->tag_ == tag) out.push_back(g);
  return out;
}

GameObject* Scene::Find(std::string_view name) const {
  for (GameObject* g : objects_)
    if (g && g->activeInHierarchy_ && g->name_ == name) return g;
  return nullptr;
}

// Inactive bearers of the name are kept as well, since activation doesn't change the naming count;
// activity is tested on every call. Creation order makes the first active one the same object Find
// would return.
GameObject* KeptFind::Get(const Scene& scene) {
  if (scene_ != &scene || naming_ != scene.NamingCount()) {
    named_.clear();
    for (GameObject* g : scene.Objects())
      if (g && g->Name() == name_) named_.emplace_back(g);
    scene_ = &scene;
    naming_ = scene.NamingCount();
  }
  for (const ObjectRef<GameObject>& r : named_)
    if (GameObject* g = r.Get(); g && g->ActiveInHierarchy()) return g;
  return nullptr;
}

// --- Scene list -----------------------------------------------------------------------

void Scene::SetSceneList(std::vector<SceneEntry> scenes) { sceneList_ = std::move(scenes); }

bool Scene::LoadSceneNow(int index) {
  // With three scenes, -1 and 3 are refused before anything is destroyed.
  if (index < 0 || static_cast<size_t>(index) >= sceneList_.size()) {
    LogEngine("scene", "there is no scene " + std::to_string(index) + " in the scene list (it has " +
                           std::to_string(sceneList_.size()) + ")");
    return false;
  }
  // Collected first because DestroyNow removes entries from roots_.
  std::vector<Transform*> doomed;
  for (Transform* t : roots_)
    if (!t->GetGameObject().keepOnLoad_) doomed.push_back(t);
  for (Transform* t : doomed) DestroyNow(t->GetGameObject());
  // Template trees are dropped whatever their keep flag, children before parents and without
  // OnDestroy. Slots are only emptied here, so the indices stay valid until the flush below.
  for (auto& g : owned_)
    if (g && g->isTemplate_ && !g->transform_.parent_) {
      GameObject& root = *g;
      struct Drop {
        static void Run(Scene& s, GameObject& t) {
          for (Transform* c : t.transform_.children_) Run(s, c->GetGameObject());
          s.owned_[t.ownedSlot_].reset();
        }
      };
      Drop::Run(*this, root);
    }
  objectsDirty_ = true;
  // Closes the gaps and carries out outstanding destroys before the new scene adds objects.
  FlushDestroys();
  activeScene_ = index;
  sceneList_[static_cast<size_t>(index)].build(*this);
  FlushDestroys();
  return true;
}

// --- Frame steps ----------------------------------------------------------------------

void Scene::BeginFrame() {
  ++time_.frame;
  // Worked out from the frame number instead of summing delta, so rounding errors don't build up.
  time_.now = Time::Between(0, time_.frame);
  time_.delta = kTickSeconds;
  input_.BeginFrame();
}

void Scene::RunStarts() {
  // Components enabled by a Start are queued again and get their own Start in this same call.
  while (!startQueue_.empty()) {
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& ref : queue) {
      Component* c = ref.Get();
      if (!c) continue;
      // Cleared before the checks, so a component skipped because it is disabled can be queued
      // again when it is next enabled.
      c->startQueued_ = false;
      if (c->started_ || !c->live_ || c->owner_->destroyRequested_) continue;
      c->started_ = true;
      c->Start();
    }
  }
}

void Scene::RunUpdates() {
  // Rebuilding waits until here because it would shift the indices of a running pass.
  if (updateListStale_) RebuildUpdateList();
  // Passes count from 1, leaving 0 to mean that none is running. In pass 42, a started component
  // that is switched off and on again gets 42 in enabledInPass_ and is updated from pass 43.
  updatePass_ = ++passes_;
  // Components listed during the pass were enabled during it and wait for the next one.
  const size_t n = updateList_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updateList_[i];
    if (c && c->started_ && c->live_ && c->enabledInPass_ != updatePass_ && c->owner_->activeInHierarchy_) c->Update();
  }
  updatePass_ = 0;
}

void Scene::RunRoutines() {
  routines_.ResumeFrameWaits();
  routines_.RunDueCalls();
}

void Scene::RunEndOfFrame() {
  routines_.ResumeEndOfFrame();
  FlushDestroys();
  // Loading comes last, after this frame's routines and destroys have finished with the old
  // objects. A negative index means no request, and a later LoadScene in the same frame replaces
  // an earlier one.
  if (pendingLoad_ >= 0) {
    int index = pendingLoad_;
    // Reset before loading, so a LoadScene called by the new scene's build is kept for the next
    // end of frame.
    pendingLoad_ = -1;
    LoadSceneNow(index);
  }
}

}  // namespace bv
