#pragma once
// Event<Args...>: the click of a button, a toggle's change, the advert notifications.
// Two sorts of listeners: scene-bound ones (set when the scene is authored, each usually
// bound to a target object) and run-time ones added by code. Invoke runs the scene-bound
// listeners first, then the run-time ones in the order they were added, over a snapshot
// taken when Invoke begins: a listener may add or remove listeners, which affects the next
// Invoke only. RemoveAllListeners removes the run-time listeners only.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/clone_map.h"
#include "engine/core/object_ref.h"

namespace bv {

using ListenerId = uint64_t;

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  // Scene-bound listener on `target`; skipped once the target is destroyed, and pointed
  // at the copy when the target lies in a template being copied.
  template <class T, class F>
  void Bind(T* target, F&& call) {
    Own(bound_).push_back({target ? static_cast<Object*>(target)->Id() : ObjectId{},
                           [c = std::forward<F>(call)](Object* o, Args... a) { c(*static_cast<T*>(o), a...); }});
  }
  // Scene-bound listener with no target object.
  void BindStatic(Listener call) {
    Own(bound_).push_back({ObjectId{}, [c = std::move(call)](Object*, Args... a) { c(a...); }});
  }

  ListenerId AddListener(Listener call) {
    ListenerId id = ++nextId_;
    Own(runtime_).push_back({id, std::move(call)});
    return id;
  }
  void RemoveListener(ListenerId id) {
    if (runtime_) std::erase_if(Own(runtime_), [id](const RunTime& r) { return r.id == id; });
  }
  void RemoveAllListeners() { runtime_.reset(); }

  size_t BoundCount() const { return bound_ ? bound_->size() : 0; }
  size_t ListenerCount() const { return runtime_ ? runtime_->size() : 0; }

  void Invoke(Args... args) {
    // The snapshot shares the lists; a listener that changes them during the call gets
    // lists of its own (Own), and this call goes on over the ones it began with.
    const std::shared_ptr<const std::vector<Bound>> bound = bound_;
    const std::shared_ptr<const std::vector<RunTime>> runtime = runtime_;
    if (bound)
      for (const Bound& b : *bound) {
        Object* target = nullptr;
        if (!b.target.IsNull()) {
          target = Object::Find(b.target);
          if (!target) continue;
        }
        b.call(target, args...);
      }
    if (runtime)
      for (const RunTime& r : *runtime) r.call(args...);
  }

  void RemapTargets(const CloneMap& map) {
    if (!bound_) return;
    for (auto& b : Own(bound_))
      if (Object* copy = map.Find(b.target)) b.target = copy->Id();
  }

 private:
  struct Bound {
    ObjectId target;
    std::function<void(Object*, Args...)> call;
  };
  struct RunTime {
    ListenerId id;
    Listener call;
  };
  // Shared by copies of the event and by the snapshots of running Invokes; a change makes
  // a list of its own first when another holds it (copy-on-write), so that Invoke copies
  // no listeners.
  template <class T>
  static std::vector<T>& Own(std::shared_ptr<std::vector<T>>& list) {
    if (!list)
      list = std::make_shared<std::vector<T>>();
    else if (list.use_count() > 1)
      list = std::make_shared<std::vector<T>>(*list);
    return *list;
  }
  std::shared_ptr<std::vector<Bound>> bound_;
  std::shared_ptr<std::vector<RunTime>> runtime_;
  ListenerId nextId_ = 0;
};

}  // namespace bv
