#include "engine/render/gl/mesh_data.h"

#include <cmath>
#include <numbers>

#include "engine/core/vector3.h"

namespace bv {
namespace {

uint16_t AddVertex(MeshData& m, Vector3 p, Vector3 n) {
  m.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
  return static_cast<uint16_t>(m.vertices.size() - 1);
}

// The world is left-handed (x right, y up, z forward): a triangle whose edge cross product
// points against its outward normal is counter-clockwise to a viewer outside.
void AddTriangle(MeshData& m, uint16_t a, uint16_t b, uint16_t c, Vector3 outward) {
  auto P = [&](uint16_t i) {
    const float* p = m.vertices[i].position;
    return Vector3{p[0], p[1], p[2]};
  };
  if (Dot(Cross(P(b) - P(a), P(c) - P(a)), outward) > 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

void AddFace(MeshData& m, Vector3 n, Vector3 u, Vector3 v) {
  Vector3 c = n * 0.5f;
  uint16_t a = AddVertex(m, c - u - v, n), b = AddVertex(m, c + u - v, n);
  uint16_t d = AddVertex(m, c + u + v, n), e = AddVertex(m, c - u + v, n);
  AddTriangle(m, a, b, d, n);
  AddTriangle(m, a, d, e, n);
}

MeshData Cube() {
  MeshData m;
  const Vector3 x{0.5f, 0, 0}, y{0, 0.5f, 0}, z{0, 0, 0.5f};
  AddFace(m, {1, 0, 0}, y, z);
  AddFace(m, {-1, 0, 0}, y, z);
  AddFace(m, {0, 1, 0}, x, z);
  AddFace(m, {0, -1, 0}, x, z);
  AddFace(m, {0, 0, 1}, x, y);
  AddFace(m, {0, 0, -1}, x, y);
  return m;
}

MeshData Sphere() {
  MeshData m;
  constexpr int kRings = 10, kSegments = 16;  // balls are small on screen; llvmpipe shades vertices on one thread
  const float pi = std::numbers::pi_v<float>;
  for (int r = 0; r <= kRings; ++r) {
    float theta = pi * static_cast<float>(r) / kRings;
    for (int s = 0; s <= kSegments; ++s) {
      float phi = 2 * pi * static_cast<float>(s) / kSegments;
      Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      AddVertex(m, n * 0.5f, n);
    }
  }
  auto at = [](int r, int s) { return static_cast<uint16_t>(r * (kSegments + 1) + s); };
  auto normal = [&](uint16_t i) {
    const float* n = m.vertices[i].normal;
    return Vector3{n[0], n[1], n[2]};
  };
  for (int r = 0; r < kRings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      uint16_t a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
      Vector3 out = normal(a) + normal(b) + normal(c) + normal(d);
      if (r != 0) AddTriangle(m, a, b, d, out);           // the top ring's a-d edge is the pole
      if (r != kRings - 1) AddTriangle(m, b, c, d, out);  // and the bottom ring's b-c edge
    }
  return m;
}

MeshData Quad() {
  MeshData m;
  AddFace(m, {0, 0, -1}, {0.5f, 0, 0}, {0, 0.5f, 0});
  for (MeshVertex& v : m.vertices) v.position[2] = 0;  // the quad lies in its object's plane
  return m;
}

}  // namespace

MeshData BuildMesh(MeshKind kind) {
  switch (kind) {
    case MeshKind::Cube:
      return Cube();
    case MeshKind::Sphere:
      return Sphere();
    case MeshKind::Quad:
      return Quad();
  }
  return {};
}

}  // namespace bv
