/*
 * Gives each Object a slot in one process-wide table on construction and takes it back on
 * destruction. Freed indexes are reused, last freed first, and Find() tells old holders from new
 * by the generation, which goes up both times.
 */
#include "engine/core/object.h"

#include <cassert>
#include <vector>

namespace bv {
namespace {

using Slot = detail::ObjectSlot;

struct Registry {
  std::vector<Slot> slots{Slot{}};  // slot 0 is reserved as "no object"
  std::vector<uint32_t> free;
  size_t live = 0;
};

Registry& Reg() {
  static Registry r;
  return r;
}

ObjectId Register(Object* o) {
  Registry& r = Reg();
  uint32_t index;
  if (!r.free.empty()) {
    index = r.free.back();
    r.free.pop_back();
  } else {
    index = static_cast<uint32_t>(r.slots.size());
    r.slots.push_back({});
    // Growth may move the slots, so the pointer and count that Find() reads are renewed here;
    // reuse moves nothing.
    detail::g_objectSlots = r.slots.data();
    detail::g_objectSlotCount = static_cast<uint32_t>(r.slots.size());
  }
  Slot& s = r.slots[index];
  s.object = o;
  // A slot's first object gets generation 1, its release makes that 2, and the next object gets 3.
  ++s.generation;
  ++r.live;
  return {index, s.generation};
}

}  // namespace

Object::Object() : id_(Register(this)) {}
Object::Object(const Object&) : id_(Register(this)) {}

Object::~Object() {
  Registry& r = Reg();
  Slot& s = r.slots[id_.index];
  assert(s.object == this && "object registry corrupted");
  s.object = nullptr;
  // Bumping the generation on release keeps stale handles stale even after reuse.
  ++s.generation;
  r.free.push_back(id_.index);
  --r.live;
}

size_t Object::LiveCount() { return Reg().live; }

}  // namespace bv
