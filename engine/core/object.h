#pragma once
// Every scene object and component is an Object: it has a process-wide id made of a slot
// index and a generation, so a handle (ObjectRef) can tell when its object is gone.
#include <cstdint>
#include <string>

namespace bv {

struct ObjectId {
  uint32_t index = 0;  // 0 is never a live slot
  uint32_t generation = 0;
  constexpr bool operator==(const ObjectId&) const = default;
  constexpr bool IsNull() const { return index == 0; }
};

class Object {
 public:
  Object();
  // A copy is a new object with an id of its own.
  Object(const Object&);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectId Id() const { return id_; }

  // Looks up a live object by id; null once the object is destroyed.
  static Object* Find(ObjectId id);  // inline below: every handle's read comes here
  // Number of live objects in the process (for leak checks in tests).
  static size_t LiveCount();

 private:
  ObjectId id_;
};

namespace detail {

struct ObjectSlot {
  Object* object = nullptr;
  uint32_t generation = 0;
};

// The registry's slots as Find reads them (object.cpp keeps these in step whenever the
// storage moves). Constant-initialised, so a look-up needs no guard and no call.
inline const ObjectSlot* g_objectSlots = nullptr;
inline uint32_t g_objectSlotCount = 0;

}  // namespace detail

inline Object* Object::Find(ObjectId id) {
  if (id.index == 0 || id.index >= detail::g_objectSlotCount) return nullptr;
  const detail::ObjectSlot& s = detail::g_objectSlots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

}  // namespace bv
