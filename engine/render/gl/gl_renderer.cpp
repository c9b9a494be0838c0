/*
 * Draws a scene and its UI with GL, one Render call per frame. Render picks a camera, lets Collect
 * turn the enabled drawables into plain vertex and instance lists, builds the UI quads, and only
 * then has Draw upload and draw them all. Text in the scene and in the UI shares one glyph atlas,
 * so every layout is finished before the first upload. The GL objects live in Impl from
 * construction to destruction, and the same GL context must be current for both and for each
 * frame.
 */
#include "engine/render/gl/gl_renderer.h"

#include "engine/render/gl/gl_api.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/gl/glyph_atlas.h"
#include "engine/render/gl/mesh_data.h"
#include "engine/render/gl/ui_batch.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_label.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/scene.h"

namespace bv {
namespace {

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

GLuint BuildProgram(const char* name, const char* vertexBody, const char* fragmentBody) {
  const std::string vs = gl::ShaderSource(vertexBody, gl::ShaderStage::Vertex, gl::kPlatformDialect);
  const std::string fs = gl::ShaderSource(fragmentBody, gl::ShaderStage::Fragment, gl::kPlatformDialect);
  return gl::MakeProgram(name, vs.c_str(), fs.c_str());
}

// ---- Per-frame data --------------------------------------------------------------------

struct MeshInstance {
  // Filled from Matrix4x4::m, whose translation sits in elements 12 to 14. Setup describes this
  // struct to GL by byte offsets, so a change of layout must be made there too.
  float model[16];
  float color[4];
};

struct ColorVertex {
  float pos[3];
  float color[4];
};

struct ParticleInstance {
  // x, y, z hold the centre and the fourth float the size.
  float centerSize[4];
  float color[4];
};

// Positions are already in world space: AddLabel turns each glyph towards the camera on the CPU.
struct TextVertex {
  float pos[3];
  float uv[2];
  float color[4];
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0, instances = 0;
  GLsizei indexCount = 0;
};

Matrix4x4 LocalMatrix(const Transform& t) {
  return Matrix4x4::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
}

// Multiplies the whole parent chain, parents on the left. A full matrix keeps the skew that a
// rotated child gets under an unevenly scaled parent, which a single position, rotation and scale
// could not hold.
Matrix4x4 WorldMatrix(const Transform& t) {
  Matrix4x4 m = LocalMatrix(t);
  for (const Transform* p = t.Parent(); p; p = p->Parent()) m = LocalMatrix(*p) * m;
  return m;
}

void Put(float* out, Color c) { out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a; }
// Writes three floats only, so AddParticles can fill the fourth itself.
void Put(float* out, Vector3 v) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }

// Blends linearly without clamping t; AddTrail clamps its own.
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Where the frame is seen from: what the ribbons and billboards turn towards.
struct View {
  // World space; the three axes are the camera's rotation applied to the unit axes.
  Vector3 position, right, up, forward;
  float fieldOfView = 60, nearPlane = 0.3f;
  int height = 1;
  Matrix4x4 viewProj;
};

}  // namespace

struct GlRenderer::Impl {
  // True only when all five programs were built; Render draws nothing otherwise.
  bool valid = false;
  int width = 720, height = 1280;
  LightSettings light;
  FrameStats stats;

  GLuint meshProgram = 0, colorProgram = 0, particleProgram = 0, textProgram = 0, uiProgram = 0;
  GpuMesh meshes[kMeshKindCount];
  GLuint ribbonVao = 0, ribbonVbo = 0;
  GLuint particleVao = 0, cornerVbo = 0, particleVbo = 0;
  GLuint textVao = 0, textVbo = 0;
  GLuint uiVao = 0, uiVbo = 0;
  GLuint atlasTexture = 0;
  GLuint quadIndices = 0;  // 0 1 2, 0 2 3 per quad: ribbons, glyphs and the UI share it
  // How many quads the index buffer covers now; it only grows.
  size_t quadCapacity = 0;
  GlyphAtlas atlas{kRegularFont, kBoldFont};

  // Scratch kept between frames so steady frames allocate nothing.
  std::vector<MeshInstance> opaque[kMeshKindCount];
  // The float is the depth along the view direction, the key DrawMeshes sorts by.
  std::vector<std::pair<float, MeshInstance>> transparent[kMeshKindCount];
  std::vector<MeshInstance> sortedTransparent;
  std::vector<ColorVertex> ribbons;
  std::vector<ParticleInstance> particles;
  std::vector<TextVertex> labels;
  UiBatch ui;

  Impl();
  ~Impl();
  void Setup();
  void Collect(Scene& scene, const View& view);
  void AddMesh(const MeshRenderer& r, const View& view);
  void AddSegment(Vector3 a, Vector3 b, float wa, float wb, Color ca, Color cb, const View& view);
  void AddLine(const LineRenderer& l, const View& view);
  void AddTrail(const TrailRenderer& t, double now, const View& view);
  void AddParticles(const ParticleSystem& p);
  void AddLabel(const TextLabel& t, const View& view);
  void Draw(const View* view, Color background);
  void DrawMeshes(const View& view);
  void UploadAtlas();
  void DrawQuads(size_t quads);
  // Call once per GL draw; draws that are not instanced leave the count at 0.
  void Count(int instances = 0) {
    ++stats.drawCalls;
    stats.instances += instances;
  }
};

GlRenderer::Impl::Impl() { Setup(); }

GlRenderer::Impl::~Impl() {
  // If Setup stopped early the names here are still 0, and GL ignores 0 in every delete call, so a
  // half-built Impl needs no special case.
  for (GpuMesh& m : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    GLuint b[] = {m.vbo, m.ebo, m.instances};
    glDeleteBuffers(3, b);
  }
  GLuint vaos[] = {ribbonVao, particleVao, textVao, uiVao};
  glDeleteVertexArrays(4, vaos);
  GLuint bufs[] = {ribbonVbo, cornerVbo, particleVbo, textVbo, uiVbo, quadIndices};
  glDeleteBuffers(6, bufs);
  glDeleteTextures(1, &atlasTexture);
  for (GLuint p : {meshProgram, colorProgram, particleProgram, textProgram, uiProgram}) glDeleteProgram(p);
}

void GlRenderer::Impl::Setup() {
  meshProgram = BuildProgram("mesh", gl::kMeshVs, gl::kMeshFs);
  colorProgram = BuildProgram("ribbon", gl::kColorVs, gl::kColorFs);
  particleProgram = BuildProgram("particle", gl::kParticleVs, gl::kParticleFs);
  textProgram = BuildProgram("label", gl::kTextVs, gl::kTextFs);
  uiProgram = BuildProgram("ui", gl::kUiVs, gl::kUiFs);
  // Tested after all five builds, so each broken shader gets its log line in the same run.
  valid = meshProgram && colorProgram && particleProgram && textProgram && uiProgram;
  if (!valid) return;

  // Meshes: shared vertices, per-instance placement and colour.
  for (int k = 0; k < kMeshKindCount; ++k) {
    MeshData data = BuildMesh(static_cast<MeshKind>(k));
    GpuMesh& m = meshes[k];
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glGenBuffers(1, &m.instances);
    glBindVertexArray(m.vao);
    // An attribute remembers the buffer bound to GL_ARRAY_BUFFER when it is described. The shared
    // vertices are therefore bound for locations 0 and 1, and the instance buffer for 2 to 6.
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    gl::FloatAttribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    gl::FloatAttribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    // The vertex array stores this binding, so it must be made while m.vao is bound; DrawMeshes
    // then needs to bind only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    // An attribute holds at most four floats, so the matrix is split over locations 2 to 5: part c
    // starts at byte 16 * c, for example 32 for c = 2. Divisor 1 moves on once per instance, not
    // per vertex.
    for (int c = 0; c < 4; ++c)
      gl::FloatAttribute(static_cast<GLuint>(2 + c), 4, sizeof(MeshInstance),
                         sizeof(float) * 4 * static_cast<size_t>(c), 1);
    gl::FloatAttribute(6, 4, sizeof(MeshInstance), offsetof(MeshInstance, color), 1);
  }

  glGenVertexArrays(1, &ribbonVao);
  glGenBuffers(1, &ribbonVbo);
  glBindVertexArray(ribbonVao);
  glBindBuffer(GL_ARRAY_BUFFER, ribbonVbo);
  gl::FloatAttribute(0, 3, sizeof(ColorVertex), offsetof(ColorVertex, pos));
  gl::FloatAttribute(1, 4, sizeof(ColorVertex), offsetof(ColorVertex, color));

  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};  // a strip
  glGenVertexArrays(1, &particleVao);
  glGenBuffers(1, &cornerVbo);
  glGenBuffers(1, &particleVbo);
  glBindVertexArray(particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, cornerVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  // The corners advance per vertex while the two attributes after them advance per particle, so
  // four corners serve all particles.
  gl::FloatAttribute(0, 2, 2 * sizeof(float), 0);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
  gl::FloatAttribute(1, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, centerSize), 1);
  gl::FloatAttribute(2, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, color), 1);

  glGenVertexArrays(1, &textVao);
  glGenBuffers(1, &textVbo);
  glBindVertexArray(textVao);
  glBindBuffer(GL_ARRAY_BUFFER, textVbo);
  gl::FloatAttribute(0, 3, sizeof(TextVertex), offsetof(TextVertex, pos));
  gl::FloatAttribute(1, 2, sizeof(TextVertex), offsetof(TextVertex, uv));
  gl::FloatAttribute(2, 4, sizeof(TextVertex), offsetof(TextVertex, color));

  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiVbo);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  gl::FloatAttribute(0, 2, sizeof(UiVertex), offsetof(UiVertex, pos));
  gl::FloatAttribute(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
  gl::FloatAttribute(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));
  gl::FloatAttribute(3, 4, sizeof(UiVertex), offsetof(UiVertex, localHalf));
  gl::FloatAttribute(4, 2, sizeof(UiVertex), offsetof(UiVertex, radiusMode));
  // Unbinds, so that a later index buffer binding cannot change the UI's vertex array by accident.
  glBindVertexArray(0);

  glGenTextures(1, &atlasTexture);
  glBindTexture(GL_TEXTURE_2D, atlasTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  // The texture has a single level. GL's default minifying filter expects mipmaps, and without
  // this line the texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Start from a cleared atlas: the storage above is undefined until written.
  int first = 0, last = 0;
  // The range is not used here, since the whole atlas is sent below.
  atlas.TakeDirtyRows(first, last);
  // Rows are one byte per texel with no padding; GL otherwise assumes that rows start on multiples
  // of 4 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GlyphAtlas::kSize, GlyphAtlas::kSize, GL_RED, GL_UNSIGNED_BYTE,
                  atlas.Texels().data());
}

// ---- Collecting ------------------------------------------------------------------------

void GlRenderer::Impl::Collect(Scene& scene, const View& view) {
  // clear() keeps the capacity, so the lists stop allocating once they have reached the size of
  // the largest frame.
  for (auto& list : opaque) list.clear();
  for (auto& list : transparent) list.clear();
  ribbons.clear();
  particles.clear();
  labels.clear();
  double now = scene.GetTime().now;
  for (GameObject* g : scene.Objects()) {
    if (!g || !g->ActiveInHierarchy()) continue;
    for (const auto& c : g->Components()) {
      auto* d = dynamic_cast<const Drawable*>(c.get());
      if (!d || !d->IsEnabled()) continue;
      // The static_casts rely on each Drawable subclass passing its own kind to the base
      // constructor. A new kind needs a case here and a list that Draw knows about.
      switch (d->Kind()) {
        case DrawableKind::Mesh:
          AddMesh(static_cast<const MeshRenderer&>(*d), view);
          break;
        case DrawableKind::Line:
          AddLine(static_cast<const LineRenderer&>(*d), view);
          break;
        case DrawableKind::Trail:
          AddTrail(static_cast<const TrailRenderer&>(*d), now, view);
          break;
        case DrawableKind::Particles:
          // Needs no view: the billboards are turned at draw time by the uRight and uUp uniforms.
          AddParticles(static_cast<const ParticleSystem&>(*d));
          break;
        case DrawableKind::Text:
          AddLabel(static_cast<const TextLabel&>(*d), view);
          break;
      }
    }
  }
}

void GlRenderer::Impl::AddMesh(const MeshRenderer& r, const View& view) {
  MeshInstance inst;
  Matrix4x4 m = WorldMatrix(r.GetTransform());
  std::copy(std::begin(m.m), std::end(m.m), inst.model);
  Color c = r.DrawnColor();
  if (c.a <= 0) return;
  Put(inst.color, c);
  // The mesh kind is used directly as an array index, so its values must stay within 0 to
  // kMeshKindCount - 1.
  int k = static_cast<int>(r.mesh);
  if (c.a >= 1) {
    opaque[k].push_back(inst);
  } else {
    Vector3 centre{m.m[12], m.m[13], m.m[14]};
    // Depth is measured to the mesh's origin along the view direction, so large or overlapping
    // see-through meshes are ordered by their origins alone.
    transparent[k].push_back({Dot(centre - view.position, view.forward), inst});
  }
}

// A flat quad from a to b whose face turns towards the eye.
void GlRenderer::Impl::AddSegment(Vector3 a, Vector3 b, float wa, float wb, Color ca, Color cb, const View& view) {
  Vector3 along = b - a;
  // The cross product is perpendicular both to the segment and to the line from its middle to the
  // eye, which makes the width direction face the viewer.
  Vector3 side = Cross(along, view.position - (a + b) * 0.5f).Normalized();
  // A zero side means there is no width direction: the two ends coincide, or the eye lies on the
  // segment's own line.
  if (side == Vector3::Zero()) return;
  Vector3 sa = side * (wa * 0.5f), sb = side * (wb * 0.5f);
  auto v = [&](Vector3 p, Color c) {
    ColorVertex out;
    Put(out.pos, p);
    Put(out.color, c);
    ribbons.push_back(out);
  };
  // The corners go round the quad, a to b on one side and back on the other, as the index pattern
  // 0 1 2, 0 2 3 in DrawQuads requires.
  v(a - sa, ca), v(b - sb, cb), v(b + sb, cb), v(a + sa, ca);
  ++stats.ribbonSegments;
}

void GlRenderer::Impl::AddLine(const LineRenderer& l, const View& view) {
  // n positions give n - 1 separate quads; with 0 or 1 positions nothing is drawn. Writing i + 1 <
  // count avoids reading past the last point.
  for (int i = 0; i + 1 < l.PositionCount(); ++i)
    AddSegment(l.WorldPosition(i), l.WorldPosition(i + 1), l.width, l.width, l.color, l.color, view);
}

void GlRenderer::Impl::AddTrail(const TrailRenderer& t, double now, const View& view) {
  const auto& pts = t.Points();
  // The time test also protects the division by t.time below.
  if (pts.empty() || t.time <= 0) return;
  auto look = [&](double at, float& w, Color& c) {
    // u is the point's age as a share of the trail's life. With time 2, a point laid 0.5 seconds
    // ago has u = 0.25, so a width going from 1 to 0 is 0.75 there.
    float u = std::clamp(static_cast<float>((now - at) / t.time), 0.0f, 1.0f);
    w = t.startWidth + (t.endWidth - t.startWidth) * u;
    c = Mix(t.startColor, t.endColor, u);
  };
  // Newest to oldest, starting at the object itself so the ribbon stays attached to it.
  Vector3 prev = t.emitting ? t.GetTransform().Position() : pts.back().position;
  // When not emitting, the ribbon starts at its newest point, so the first pass joins that point
  // to itself: the zero-length case AddSegment checks for.
  double prevTime = t.emitting ? now : pts.back().time;
  // Testing before the decrement visits size - 1 down to 0 without an unsigned index wrapping
  // round.
  for (size_t i = pts.size(); i-- > 0;) {
    float w0, w1;
    Color c0, c1;
    look(prevTime, w0, c0);
    look(pts[i].time, w1, c1);
    AddSegment(prev, pts[i].position, w0, w1, c0, c1, view);
    prev = pts[i].position;
    prevTime = pts[i].time;
  }
}

void GlRenderer::Impl::AddParticles(const ParticleSystem& p) {
  for (const ParticleSystem::Particle& q : p.Particles()) {
    Color c = ParticleSystem::CurrentColor(q);
    if (c.a <= 0) continue;
    ParticleInstance inst;
    Put(inst.centerSize, q.position);
    inst.centerSize[3] = p.CurrentSize(q);
    Put(inst.color, c);
    particles.push_back(inst);
  }
}

void GlRenderer::Impl::AddLabel(const TextLabel& t, const View& view) {
  const Vector3 scale = t.GetTransform().LossyScale();
  // The largest axis scale sets the size, so uneven scaling enlarges a label but never stretches
  // its letters.
  const float size = t.size * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  if (t.text.empty() || size <= 0 || t.color.a <= 0) return;
  Vector3 centre = t.GetTransform().Position();
  float depth = Dot(centre - view.position, view.forward);
  // Drops labels at or before the near plane. They would not be visible, and depth divides the
  // size through worldPerPixel.
  if (depth <= view.nearPlane) return;
  // Rasterise at about the size the label covers on screen, so it stays crisp.
  float worldPerPixel =
      2.0f * depth * std::tan(view.fieldOfView * std::numbers::pi_v<float> / 360.0f) / static_cast<float>(view.height);
  // At depth 10 with a 60 degree view 1000 pixels high, one pixel spans about 0.0115 units, so a
  // label of size 0.5 is laid out at about 43 pixels. The floor of 1 means a tiny label is drawn
  // at one pixel's size instead of vanishing.
  float pixels = std::max(1.0f, size / worldPerPixel);
  TextLayout layout = atlas.Layout(t.bold ? FontFace::Bold : FontFace::Regular, t.text, pixels);
  if (layout.quads.empty()) return;
  // Centre the inked part: digits sit above the middle of their line box.
  float top = layout.quads.front().y0, bottom = layout.quads.front().y1;
  for (const GlyphQuad& q : layout.quads) top = std::min(top, q.y0), bottom = std::max(bottom, q.y1);
  float cx = layout.width * 0.5f, cy = (top + bottom) * 0.5f;
  auto at = [&](float x, float y) {
    // Layout y grows downwards and view.up points upwards, hence cy - y against x - cx.
    return centre + view.right * ((x - cx) * worldPerPixel) + view.up * ((cy - y) * worldPerPixel);
  };
  auto emit = [&](float dx, float dy, Color color) {
    for (const GlyphQuad& q : layout.quads) {
      auto v = [&](float x, float y, float u, float w) {
        TextVertex out;
        Put(out.pos, at(x + dx, y + dy));
        out.uv[0] = u, out.uv[1] = w;
        Put(out.color, color);
        labels.push_back(out);
      };
      // Bottom left, bottom right, top right, top left: round the quad, as DrawQuads expects.
      v(q.x0, q.y1, q.u0, q.v1), v(q.x1, q.y1, q.u1, q.v1), v(q.x1, q.y0, q.u1, q.v0), v(q.x0, q.y0, q.u0, q.v0);
      ++stats.glyphs;
    }
  };
  if (t.shadowColor.a > 0) {
    // The shadow moves right and down by 7% of the text size, at least one pixel: 43 pixels give
    // about 3, while 10 would give 0.7 and so get 1.
    const float offset = std::max(1.0f, pixels * 0.07f);
    // Goes in before the text, because labels are drawn without a depth test and later quads cover
    // earlier ones. Shadow glyphs count in the stats too.
    emit(offset, offset, t.shadowColor);
  }
  emit(0, 0, t.color);
}

// ---- Drawing ---------------------------------------------------------------------------

void GlRenderer::Impl::UploadAtlas() {
  int first = 0, last = 0;
  atlas.TakeDirtyRows(first, last);
  // last is exclusive, so an empty range means that no texel changed.
  if (first >= last) return;
  glBindTexture(GL_TEXTURE_2D, atlasTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Sends whole rows: a range of 100 to 140 uploads 40 rows, starting 100 * kSize bytes into the
  // texels.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, GlyphAtlas::kSize, last - first, GL_RED, GL_UNSIGNED_BYTE,
                  atlas.Texels().data() + static_cast<size_t>(first) * GlyphAtlas::kSize);
}

// Draws quads of four vertices each from the bound vertex array. Four vertices a quad,
// not six: llvmpipe runs vertex work on one thread, and it is most of a big frame.
void GlRenderer::Impl::DrawQuads(size_t quads) {
  if (!quadIndices) glGenBuffers(1, &quadIndices);
  // This binding is stored in the vertex array bound by the caller. Each caller must bind its own
  // first, and the bind is repeated here because several vertex arrays share the buffer.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
  if (quads > quadCapacity) {
    // At least doubles, so a slowly growing frame does not rebuild the indices every time: going
    // from 100 to 101 quads makes room for 200.
    quadCapacity = std::max(quads, quadCapacity * 2);
    std::vector<uint32_t> idx;
    idx.reserve(quadCapacity * 6);
    // Quad q owns vertices 4q to 4q + 3, so q = 2 gives 8 9 10, 8 10 11. The indices are 32-bit
    // because 16-bit ones would run out after 16384 quads.
    for (uint32_t q = 0; q < quadCapacity; ++q)
      for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(q * 4 + k);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
}

void GlRenderer::Impl::DrawMeshes(const View& view) {
  glUseProgram(meshProgram);
  glUniformMatrix4fv(glGetUniformLocation(meshProgram, "uViewProj"), 1, GL_FALSE, view.viewProj.m);
  // The shader gets the direction towards the light, the reverse of the one the settings hold.
  Vector3 toLight = (-light.direction).Normalized();
  glUniform3f(glGetUniformLocation(meshProgram, "uToLight"), toLight.x, toLight.y, toLight.z);
  glUniform1f(glGetUniformLocation(meshProgram, "uAmbient"), light.ambient);
  auto draw = [&](int k, const std::vector<MeshInstance>& list) {
    if (list.empty()) return;
    // The quad is a flat card, seen from either side.
    if (static_cast<MeshKind>(k) == MeshKind::Quad)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    // Only the contents are replaced. The buffer keeps its name, so the attributes recorded in
    // Setup still point at it.
    gl::Stream(GL_ARRAY_BUFFER, meshes[k].instances, list);
    glBindVertexArray(meshes[k].vao);
    glDrawElementsInstanced(GL_TRIANGLES, meshes[k].indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(list.size()));
    Count(static_cast<int>(list.size()));
    stats.meshes += static_cast<int>(list.size());
  };
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  for (int k = 0; k < kMeshKindCount; ++k) draw(k, opaque[k]);
  // See-through meshes: after every opaque one, far to near, not hiding what lies behind.
  glEnable(GL_BLEND);
  // Depth is still tested, so opaque meshes hide see-through ones, but no longer written.
  glDepthMask(GL_FALSE);
  for (int k = 0; k < kMeshKindCount; ++k) {
    auto& list = transparent[k];
    // Sorted within one mesh kind, since each kind is a single instanced draw; the kinds
    // themselves follow in index order.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    sortedTransparent.clear();
    // The depth is stripped because the instance buffer must hold tightly packed MeshInstance
    // records.
    for (auto& [depth, inst] : list) sortedTransparent.push_back(inst);
    draw(k, sortedTransparent);
  }
  // Ribbons, billboards and quads that follow have no fixed winding to cull by.
  glDisable(GL_CULL_FACE);
}

void GlRenderer::Impl::Draw(const View* view, Color background) {
  glViewport(0, 0, width, height);
  glClearColor(background.r, background.g, background.b, 1.0f);
  glClearDepth(1.0);
  // glClear obeys the depth mask, so depth writes must be on or the old depths would stay.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Alpha has its own factors so that the frame stays opaque: drawing alpha 0.5 over 1 gives 0.5 +
  // 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  UploadAtlas();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTexture);

  // Without a camera only the background and the UI are drawn; the scene lists may then still hold
  // an older frame and must not be used.
  if (view) {
    DrawMeshes(*view);
    // Lines, trails and particles blend over the meshes and are hidden behind them.
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    if (!ribbons.empty()) {
      glUseProgram(colorProgram);
      glUniformMatrix4fv(glGetUniformLocation(colorProgram, "uViewProj"), 1, GL_FALSE, view->viewProj.m);
      gl::Stream(GL_ARRAY_BUFFER, ribbonVbo, ribbons);
      glBindVertexArray(ribbonVao);
      DrawQuads(ribbons.size() / 4);
      Count();
    }
    if (!particles.empty()) {
      glUseProgram(particleProgram);
      glUniformMatrix4fv(glGetUniformLocation(particleProgram, "uViewProj"), 1, GL_FALSE, view->viewProj.m);
      glUniform3f(glGetUniformLocation(particleProgram, "uRight"), view->right.x, view->right.y, view->right.z);
      glUniform3f(glGetUniformLocation(particleProgram, "uUp"), view->up.x, view->up.y, view->up.z);
      gl::Stream(GL_ARRAY_BUFFER, particleVbo, particles);
      glBindVertexArray(particleVao);
      // One strip of four corners per particle.
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles.size()));
      Count(static_cast<int>(particles.size()));
      stats.particles += static_cast<int>(particles.size());
    }
    // Labels go over everything in the scene: a counter must never hide inside its brick.
    glDisable(GL_DEPTH_TEST);
    if (!labels.empty()) {
      UploadAtlas();
      glUseProgram(textProgram);
      glUniformMatrix4fv(glGetUniformLocation(textProgram, "uViewProj"), 1, GL_FALSE, view->viewProj.m);
      glUniform1i(glGetUniformLocation(textProgram, "uAtlas"), 0);
      gl::Stream(GL_ARRAY_BUFFER, textVbo, labels);
      glBindVertexArray(textVao);
      DrawQuads(labels.size() / 4);
      Count();
    }
  }

  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  if (!ui.Vertices().empty()) {
    UploadAtlas();
    glUseProgram(uiProgram);
    // UI vertices are in screen pixels, so they need the viewport size and no camera.
    Matrix4x4 ortho = Matrix4x4::ScreenOrtho(static_cast<float>(width), static_cast<float>(height));
    glUniformMatrix4fv(glGetUniformLocation(uiProgram, "uOrtho"), 1, GL_FALSE, ortho.m);
    glUniform1i(glGetUniformLocation(uiProgram, "uAtlas"), 0);
    gl::Stream(GL_ARRAY_BUFFER, uiVbo, ui.Vertices());
    glBindVertexArray(uiVao);
    DrawQuads(ui.Vertices().size() / 4);
    Count();
    stats.uiQuads = static_cast<int>(ui.Vertices().size() / 4);
    // Added, not assigned: AddLabel has already counted the scene's glyphs.
    stats.glyphs += ui.GlyphCount();
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

// ---- GlRenderer ------------------------------------------------------------------------

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::IsValid() const { return impl_->valid; }

void GlRenderer::SetViewportSize(int width, int height) {
  // At least 1 in each direction, because Render divides by the height for the aspect ratio and
  // AddLabel for the pixel size.
  impl_->width = std::max(1, width);
  impl_->height = std::max(1, height);
}

void GlRenderer::SetLight(const LightSettings& light) { impl_->light = light; }

FrameStats GlRenderer::LastFrameStats() const { return impl_->stats; }

void GlRenderer::Render(Scene& scene) {
  Impl& r = *impl_;
  // Reset before the validity test, so an invalid renderer reports zeros. Collecting adds to the
  // stats as well, so they cannot be reset later.
  r.stats = {};
  if (!r.valid) return;
  // Must come before Collect and ui.Build, the two steps that use the atlas this frame.
  r.atlas.BeginFrame();
  const Camera* camera = Camera::Main(scene);
  // With no main camera, the first enabled one found is used, whatever its tag.
  if (!camera)
    for (Camera* c : scene.FindObjectsOfType<Camera>())
      if (c->IsEnabled()) {
        camera = c;
        break;
      }
  View view;
  if (camera) {
    const Transform& t = camera->GetTransform();
    Quaternion rot = t.Rotation();
    view.position = t.Position();
    view.right = rot * Vector3::Right();
    view.up = rot * Vector3::Up();
    view.forward = rot * Vector3::Forward();
    float aspect = static_cast<float>(r.width) / static_cast<float>(r.height);
    // The angle comes from the same aspect as the projection matrix below, so label sizes and
    // ribbons agree with what is projected.
    view.fieldOfView = camera->FieldOfViewFor(aspect);
    view.nearPlane = camera->nearClipPlane;
    view.height = r.height;
    // Read right to left: world to camera space, then camera space to clip space.
    view.viewProj = camera->ProjectionMatrix(aspect) * camera->WorldToCameraMatrix();
    r.Collect(scene, view);
  }
  // Runs after Collect and before Draw, so glyphs for labels and UI are all in the atlas when it
  // is uploaded.
  r.ui.Build(scene, r.atlas, r.width, r.height);
  r.Draw(camera ? &view : nullptr, camera ? camera->backgroundColor : Color{0.1f, 0.11f, 0.16f, 1});
}

// Reads from the framebuffer bound at the time, so call it after Render and before the buffers are
// swapped, when a back buffer's contents become undefined.
Image GlRenderer::CaptureFrame() const {
  const int w = impl_->width, h = impl_->height;
  std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL's rows run bottom to top; images keep the top row first. Screenshots are opaque.
  std::vector<uint8_t> topDown(bottomUp.size());
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    uint8_t* dst = topDown.data() + static_cast<size_t>(y) * row;
    // With h = 3, output row 0 comes from GL row 2 and row 2 from row 0.
    std::copy_n(bottomUp.data() + static_cast<size_t>(h - 1 - y) * row, row, dst);
    // Alpha is every fourth byte, starting at 3.
    for (size_t x = 3; x < row; x += 4) dst[x] = 255;
  }
  return Image::FromRgba8(w, h, std::move(topDown));
}

}  // namespace bv
