#pragma once
// Event<Args...>: the click of a button, a toggle's change, the advert notifications.
// Two sorts of listeners: scene-bound ones (set when the scene is authored, each usually
// bound to a target object) and run-time ones added by code. Invoke runs the scene-bound
// listeners first, then the run-time ones in the order they were added, over a snapshot
// taken when Invoke begins: a listener may add or remove listeners, which affects the next
// Invoke only. RemoveAllListeners removes the run-time listeners only.
#include <cstdint>
#include <functional>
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
    bound_.push_back({target ? static_cast<Object*>(target)->Id() : ObjectId{},
                      [c = std::forward<F>(call)](Object* o, Args... a) { c(*static_cast<T*>(o), a...); }});
  }
  // Scene-bound listener with no target object.
  void BindStatic(Listener call) {
    bound_.push_back({ObjectId{}, [c = std::move(call)](Object*, Args... a) { c(a...); }});
  }

  ListenerId AddListener(Listener call) {
    ListenerId id = ++nextId_;
    runtime_.push_back({id, std::move(call)});
    return id;
  }
  void RemoveListener(ListenerId id) {
    std::erase_if(runtime_, [id](const RunTime& r) { return r.id == id; });
  }
  void RemoveAllListeners() { runtime_.clear(); }

  size_t BoundCount() const { return bound_.size(); }
  size_t ListenerCount() const { return runtime_.size(); }

  void Invoke(Args... args) {
    auto bound = bound_;
    auto runtime = runtime_;
    for (auto& b : bound) {
      Object* target = nullptr;
      if (!b.target.IsNull()) {
        target = Object::Find(b.target);
        if (!target) continue;
      }
      b.call(target, args...);
    }
    for (auto& r : runtime) r.call(args...);
  }

  void RemapTargets(const CloneMap& map) {
    for (auto& b : bound_)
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
  std::vector<Bound> bound_;
  std::vector<RunTime> runtime_;
  ListenerId nextId_ = 0;
};

}  // namespace bv
