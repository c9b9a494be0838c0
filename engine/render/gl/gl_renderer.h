#pragma once
// Draws a scene with OpenGL 3.3 from its main camera (Camera::Main, else the first enabled
// camera), then every active UI canvas on top. Needs a current GL context (GlWindow) for
// its whole life.
//
// Draw order: opaque meshes; transparent meshes, far to near; lines and trails; particles;
// 3D text labels (no depth test, so a counter reads on top of its brick); the UI.
// Everything of one kind goes out in one batch: the number of draw calls per frame depends
// on which kinds are present, never on how many objects there are.
#include <memory>

#include "engine/core/vector3.h"
#include "engine/image/image.h"
#include "engine/scene/systems.h"

namespace bv {

struct FrameStats {
  int drawCalls = 0;
  int instances = 0;  // meshes and particles drawn
  int meshes = 0;
  int particles = 0;
  int ribbonSegments = 0;  // line and trail pieces
  int glyphs = 0;          // 3D label and UI glyph quads
  int uiQuads = 0;         // UI rects and glyphs
};

struct LightSettings {
  Vector3 direction{-0.35f, -1.0f, 0.45f};  // where the light travels; need not be unit
  float ambient = 0.5f;                     // share of the colour that unlit faces keep
};

class GlRenderer final : public RenderSystem {
 public:
  // Compiles its shaders and builds the meshes in the current context. A failure logs the
  // reason; the renderer then draws nothing (IsValid false).
  GlRenderer();
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  bool IsValid() const;

  // The framebuffer size in pixels (the window's drawable size). The UI and the camera's
  // aspect follow it.
  void SetViewportSize(int width, int height);
  void SetLight(const LightSettings& light);

  void Render(Scene& scene) override;
  FrameStats LastFrameStats() const;

  // The frame just drawn, read back from the framebuffer, top row first.
  Image CaptureFrame() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bv
