#pragma once
// Vertex and index data of the built-in meshes (see MeshKind), wound so that faces seen
// from outside are counter-clockwise on screen: back faces can be culled.
#include <cstdint>
#include <vector>

#include "engine/render/mesh_renderer.h"

namespace bv {

struct MeshVertex {
  float position[3];
  float normal[3];
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
};

MeshData BuildMesh(MeshKind kind);

}  // namespace bv
