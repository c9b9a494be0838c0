#pragma once
// Draws one built-in mesh at its object's placement. Unit sizes: the cube spans -0.5..0.5
// on each axis, the sphere has radius 0.5, the quad spans -0.5..0.5 in x and y and faces -z.
#include "engine/core/color.h"
#include "engine/render/drawable.h"
#include "engine/render/material_property_block.h"

namespace bv {

enum class MeshKind { Cube, Sphere, Quad };
inline constexpr int kMeshKindCount = 3;

class MeshRenderer : public Cloneable<MeshRenderer, Drawable> {
 public:
  MeshRenderer() : Cloneable(DrawableKind::Mesh) {}
  explicit MeshRenderer(MeshKind kind, Color materialColor = Color::White())
      : Cloneable(DrawableKind::Mesh), mesh(kind), materialColor_(materialColor) {}

  MeshKind mesh = MeshKind::Cube;

  // The colour of this renderer's own copy of the template's material.
  Color MaterialColor() const { return materialColor_; }
  void SetMaterialColor(Color c) { materialColor_ = c; }

  // Copies the overrides out (replacing what `block` held) and back in.
  void GetPropertyBlock(MaterialPropertyBlock& block) const { block = block_; }
  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }

  // What is drawn: the block's "_Color" when set, else the material colour.
  Color DrawnColor() const {
    const Color* c = block_.Find("_Color");
    return c ? *c : materialColor_;
  }

 private:
  Color materialColor_ = Color::White();
  MaterialPropertyBlock block_;
};

}  // namespace bv
