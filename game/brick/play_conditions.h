#pragma once
// What the level hands down to the balls and the grid builder it makes: whether play is
// paused, the speed factor of every ball, the launcher and the field's walls. The level owns
// it and shares it with each thing it makes; what it is handed to only reads it, and never
// reaches up to the level for it.
#include <cstdint>

#include "engine/core/object_ref.h"
#include "engine/core/vector3.h"
#include "engine/scene/game_object.h"

namespace bv {

// Where the four walls stand: x of the sides, z of the ends. A missing wall bounds nothing.
struct FieldBounds {
  bool hasLeft = false, hasRight = false, hasTop = false, hasBottom = false;
  float left = 0, right = 0, top = 0, bottom = 0;
  bool Outside(Vector3 p) const {
    return (hasRight && p.x > right) || (hasLeft && p.x < left) || (hasTop && p.z > top) ||
           (hasBottom && p.z < bottom);
  }
};

struct PlayConditions {
  bool Paused = false;
  float BallMasterSpeed = 1;
  ObjectRef<GameObject> Launcher;
  ObjectRef<GameObject> LeftBorder, RightBorder, TopBorder, BottomBorder;

  // The walls' positions, read once a frame for every ball that asks.
  const FieldBounds& Field(uint64_t frame) {
    if (fieldFrame_ != frame) {
      fieldFrame_ = frame;
      auto read = [](const ObjectRef<GameObject>& ref, bool& has, float& at, bool alongX) {
        GameObject* g = ref.Get();
        has = g != nullptr;
        if (g) at = alongX ? g->GetTransform().Position().x : g->GetTransform().Position().z;
      };
      read(LeftBorder, field_.hasLeft, field_.left, true);
      read(RightBorder, field_.hasRight, field_.right, true);
      read(TopBorder, field_.hasTop, field_.top, false);
      read(BottomBorder, field_.hasBottom, field_.bottom, false);
    }
    return field_;
  }

 private:
  FieldBounds field_;
  uint64_t fieldFrame_ = ~uint64_t{0};  // the frame field_ was read on
};

}  // namespace bv
