#pragma once
// The scene: owns every GameObject (live ones and templates), runs the per-frame steps the
// engine's tick calls, finds objects, defers destruction and loads scenes from a list.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/routine/scheduler.h"
#include "engine/scene/game_object.h"

namespace bv {

struct SceneEntry {
  std::string name;
  std::function<void(class Scene&)> build;
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // --- Creating ---------------------------------------------------------------------
  // A new empty active object, at the root or under `parent` (local placement identity).
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // A template root: a prototype tree that is never active and never found by searches.
  // Build it with CreateTemplateChild and AddComponent, then copy it with Instantiate.
  GameObject& CreateTemplate(std::string name);
  GameObject& CreateTemplateChild(GameObject& parent, std::string name);

  // Copies of an object tree (a template or a live object) with every component and field.
  // The copy keeps the original's local placement, under `parent` or at the root.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  // The copy is placed at a world position and rotation, under `parent` if given.
  GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);

  // Destruction takes effect at the end of the frame (or after `delaySeconds` of game time):
  // until then the object is still found, still a child of its parent, and readable.
  void Destroy(GameObject* object, float delaySeconds = 0);
  // The object and its subtree survive LoadScene.
  void KeepOnLoad(GameObject& object);

  // --- Finding (objects active in the hierarchy; templates never) ----------------------
  template <class T>
  T* FindObjectOfType() const;
  template <class T>
  std::vector<T*> FindObjectsOfType() const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  GameObject* Find(std::string_view name) const;
  // Bumped whenever an object is created or renamed: while it stays the same, the objects
  // of any one name are the same ones (some may have been destroyed since), so a caller
  // that looks for a name every frame can keep what it found.
  uint64_t NamingCount() const { return namings_; }
  // Every live object in creation order, active or not (for systems that mirror them).
  const std::vector<GameObject*>& Objects() const { return objects_; }
  const std::vector<Transform*>& Roots() const { return roots_; }
  // Calls f on every transform whose own placement or parent changed since the last call,
  // once each, and forgets them. A change up the chain lists only the transform that was
  // changed, not its descendants; in no particular order. For the physics world, so that
  // it looks only at what moved; there is one such caller per scene. f may change
  // transforms but must not destroy objects.
  template <class F>
  void TakeChangedTransforms(F&& f) {
    for (size_t i = 0; i < changedTransforms_.size(); ++i) {  // by index: f may list more
      Transform* t = changedTransforms_[i];
      t->listed_ = false;
      f(*t);
    }
    changedTransforms_.clear();
  }

  // --- Scene list ----------------------------------------------------------------------
  void SetSceneList(std::vector<SceneEntry> scenes);
  size_t SceneCount() const { return sceneList_.size(); }
  // Loads at once (used at start-up): every object not kept is destroyed, then the
  // scene's build runs. An index outside the list is refused with a log line.
  bool LoadSceneNow(int index);
  // Loads at the end of the current frame.
  void LoadScene(int index) { pendingLoad_ = index; }
  int ActiveSceneIndex() const { return activeScene_; }

  // --- Services that systems offer to components (physics world, renderer, ...) --------
  template <class T>
  void SetService(T* service) { services_[typeid(T)] = service; }
  template <class T>
  T* GetService() const {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Whether this scene's frames are drawn at all: work that only feeds the picture (trail
  // points) is skipped when not. The engine says so from whether it has a renderer.
  bool DrawsFrames() const { return drawsFrames_; }
  void SetDrawsFrames(bool draws) {
    if (draws != drawsFrames_) updateListStale_ = true;  // the picture's updates join or leave
    drawsFrames_ = draws;
  }

  // --- Clock, input, routines -----------------------------------------------------------
  const Time& GetTime() const { return time_; }
  Input& GetInput() { return input_; }
  const Input& GetInput() const { return input_; }
  RoutineScheduler& Routines() { return routines_; }

  // --- Frame steps, called by the engine's tick in this order ---------------------------
  void BeginFrame();       // advances the clock and clears last frame's input events
  void RunStarts();        // Start for components enabled since the last frame
  void RunUpdates();       // Update for every started, active and enabled component
  void RunRoutines();      // routines due this frame, then due delayed calls
  void FlushDestroys();    // destructions requested so far take effect
  void RunEndOfFrame();    // routines waiting for the end of the frame, their destroys,
                           // and a scene load requested during the frame
  // Destroys everything at once (shutdown).
  void Clear();

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  GameObject& NewObject(std::string name, bool isTemplate);
  GameObject& CopyTree(const GameObject& original, Transform* parent, CloneMap& map, bool asTemplate);
  GameObject& Spawn(const GameObject& original, Transform* parent, const Vector3* position,
                    const Quaternion* rotation);
  void Activate(GameObject& object);
  void Deactivate(GameObject& object);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void QueueStart(Component& c);
  void DestroyNow(GameObject& object);
  // The update list: components of live objects whose type has an Update, in the order the
  // pass calls them (objects in creation order, each object's components in order).
  void ListForUpdate(Component& c);
  void Unlist(Component& c);  // out of the update list; the hole is squeezed out later
  bool Updates(const Component& c) const {
    return !c.updatesStopped_ && c.HasUpdate() && (drawsFrames_ || !c.UpdatesOnlyWhenDrawn());
  }
  void RebuildUpdateList();

  Time time_;
  Input input_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<GameObject>> owned_;  // every object, live and template
  std::vector<GameObject*> objects_;                // live objects in creation order
  std::vector<Transform*> roots_;                   // live root transforms in sibling order
  std::vector<Transform*> changedTransforms_;       // see TakeChangedTransforms
  std::vector<Component*> updateList_;  // null where a component was destroyed
  bool updateListHoles_ = false;        // nulls to squeeze out
  bool updateListStale_ = false;        // a component joined out of order: rebuild
  std::vector<ObjectRef<Component>> startQueue_;
  std::vector<ObjectRef<GameObject>> destroyQueue_;
  std::vector<SceneEntry> sceneList_;
  int activeScene_ = -1;
  int pendingLoad_ = -1;
  bool objectsDirty_ = false;
  bool drawsFrames_ = true;
  uint64_t updatePass_ = 0;  // non-zero while RunUpdates runs
  uint64_t passes_ = 0;
  uint64_t namings_ = 0;
  std::unordered_map<std::type_index, void*> services_;
};

// Scene::Find for a name asked for every frame: keeps the objects that bear it and looks
// through the scene again only when objects were created or renamed since.
class KeptFind {
 public:
  explicit KeptFind(std::string name) : name_(std::move(name)) {}
  // What scene.Find(name) gives.
  GameObject* Get(const Scene& scene);

 private:
  std::string name_;
  const Scene* scene_ = nullptr;
  uint64_t naming_ = 0;
  std::vector<ObjectRef<GameObject>> named_;  // in creation order
};

template <class T>
T* Scene::FindObjectOfType() const {
  for (GameObject* g : objects_)
    if (g && g->ActiveInHierarchy())
      if (T* t = g->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType() const {
  std::vector<T*> out;
  for (GameObject* g : objects_)
    if (g && g->ActiveInHierarchy())
      for (T* t : g->GetComponents<T>()) out.push_back(t);
  return out;
}

}  // namespace bv
