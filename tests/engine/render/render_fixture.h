#pragma once
// Scenes for the renderer's tests: a camera looking down on the play field the way the
// game's does, and coloured meshes placed in it.
#include "../core/scene_fixture.h"  // test::Tick
#include "engine/core/quaternion.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"

namespace bv::test {

// Above and behind the field's bottom edge, tilted down towards `target`.
inline Camera& AddCamera(Scene& s, Vector3 position = {0, 14, -9}, Vector3 target = {0, 0, 1}) {
  GameObject& g = s.CreateObject("Main Camera");
  g.SetTag("MainCamera");
  g.GetTransform().SetPosition(position);
  g.GetTransform().LookAt(target);
  return g.AddComponent<Camera>();
}

inline MeshRenderer& AddMesh(Scene& s, MeshKind kind, Vector3 position, Color color, float scale = 1) {
  GameObject& g = s.CreateObject("mesh");
  g.GetTransform().SetPosition(position);
  g.GetTransform().SetLocalScale(Vector3::One() * scale);
  return g.AddComponent<MeshRenderer>(kind, color);
}

}  // namespace bv::test
