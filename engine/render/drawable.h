#pragma once
// The base of every component the renderer draws (meshes, lines, trails, particles, 3D
// text). A renderer walks thousands of objects a frame; one type test per component and a
// switch on the kind keeps that walk cheap.
#include "engine/scene/component.h"

namespace bv {

enum class DrawableKind { Mesh, Line, Trail, Particles, Text };

class Drawable : public Component {
 public:
  DrawableKind Kind() const { return kind_; }

 protected:
  explicit Drawable(DrawableKind kind) : kind_(kind) {}
  Drawable(const Drawable& o) = default;

 private:
  DrawableKind kind_;
};

}  // namespace bv
