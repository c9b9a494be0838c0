#pragma once
// ObjectRef<T>: a weak handle to a scene object or component. It reads as empty once its
// object has been destroyed (at the end of the frame of the Destroy call), so it is the
// only thing game code keeps across frames; never keep a raw pointer to a scene object.
#include <type_traits>

#include "engine/core/object.h"

namespace bv {

template <class T>
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(T* object) : id_(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ObjectRef(const ObjectRef<U>& other) : ObjectRef(other.Get()) {}

  // The object, or null when it was never set or has been destroyed.
  T* Get() const {
    Object* o = Object::Find(id_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsSet() const { return !id_.IsNull(); }
  ObjectId Id() const { return id_; }

  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.Get() == b.Get(); }
  friend bool operator==(const ObjectRef& a, const T* b) { return a.Get() == b; }

 private:
  ObjectId id_;
};

}  // namespace bv
