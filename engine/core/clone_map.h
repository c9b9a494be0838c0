#pragma once
// While a template is copied, maps each object of the template to its copy, so references
// that point inside the template (a button's binding to a behaviour on the same tree) can
// be pointed at the copy.
#include <unordered_map>

#include "engine/core/object_ref.h"

namespace bv {

class CloneMap {
 public:
  void Add(const Object* original, Object* copy) { map_[original->Id().index] = {original->Id(), copy}; }

  // The copy of `id` when it lies inside the copied tree, otherwise null.
  Object* Find(ObjectId id) const {
    auto it = map_.find(id.index);
    return it != map_.end() && it->second.original == id ? it->second.copy : nullptr;
  }

  // A reference into the copied tree becomes a reference to the copy; others stay.
  template <class T>
  ObjectRef<T> Remap(const ObjectRef<T>& ref) const {
    Object* copy = Find(ref.Id());
    return copy ? ObjectRef<T>(static_cast<T*>(copy)) : ref;
  }
  template <class T>
  void RemapInPlace(ObjectRef<T>& ref) const { ref = Remap(ref); }

 private:
  struct Entry {
    ObjectId original;
    Object* copy;
  };
  std::unordered_map<uint32_t, Entry> map_;
};

}  // namespace bv
