/*
 * Holds the GLSL bodies of the renderer's programs and turns them into full sources.
 * ShaderPrograms pairs each vertex body with its fragment body under a name, and ShaderSource puts
 * the head for a stage and dialect in front of one body. Within a pair, the `out` names and types
 * of the vertex body must match the `in` ones of the fragment body. The layout locations are fixed
 * in the text, so vertex attributes must be set up with the same numbers.
 */
#include "engine/render/gl/shaders.h"

namespace bv::gl {

// GLSL wants #version ahead of everything but comments and white space, so a body must not bring
// its own.
std::string ShaderSource(const char* body, ShaderStage stage, ShaderDialect dialect) {
  if (dialect == ShaderDialect::Desktop330) return std::string("#version 330 core\n") + body;
  std::string head = "#version 300 es\n";
  // ES gives fragment shaders no default float precision: without this line their float
  // declarations would not compile.
  if (stage == ShaderStage::Fragment) head += "precision highp float;\n";
  return head + body;
}

// Locations 2 to 5 are the columns of one instance's matrix, the order Matrix4x4 stores them in.
// For a scale of (2, 1, 1) the cofactor columns scale a normal by (1, 2, 2), which is the inverse
// scale times 2: right direction, wrong length, so the fragment body normalizes.
const char* const kMeshVs = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  // Cofactor matrix: carries normals correctly through non-uniform scales, no inverse needed.
  vec3 c0 = m[0].xyz, c1 = m[1].xyz, c2 = m[2].xyz;
  vNormal = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1)) * aNormal;
  vColor = iColor;
  gl_Position = uViewProj * (m * vec4(aPos, 1.0));
})";

// `uToLight` must have unit length, since only the normal is normalized here. With `uAmbient` 0.3,
// a face turned away keeps 0.3 of its colour and one facing the light gets all of it.
const char* const kMeshFs = R"(in vec3 vNormal;
in vec4 vColor;
uniform vec3 uToLight;
uniform float uAmbient;
out vec4 oColor;
void main() {
  float d = max(dot(normalize(vNormal), uToLight), 0.0);
  oColor = vec4(vColor.rgb * (uAmbient + (1.0 - uAmbient) * d), vColor.a);
})";

const char* const kColorVs = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
})";

const char* const kColorFs = R"(in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; })";

// Builds the billboard in world space from the camera's axes, so it faces the viewer without a
// matrix per particle.
const char* const kParticleVs = R"(layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCenterSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec3 p = iCenterSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iCenterSize.w;
  vCorner = aCorner;
  vColor = iColor;
  gl_Position = uViewProj * vec4(p, 1.0);
})";

// Opaque out to a corner length of 0.3, then fading to nothing at 0.5, which makes the quad a soft
// disc. The discard drops fragments of about 1/255 alpha or less, too faint to see.
const char* const kParticleFs = R"(in vec2 vCorner;
in vec4 vColor;
out vec4 oColor;
void main() {
  float a = vColor.a * (1.0 - smoothstep(0.6, 1.0, length(vCorner) * 2.0));
  if (a <= 0.004) discard;
  oColor = vec4(vColor.rgb, a);
})";

const char* const kTextVs = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
})";

// The atlas holds coverage in its red channel; the colour comes from the vertex alone.
const char* const kTextFs = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 oColor;
void main() {
  float a = vColor.a * texture(uAtlas, vUv).r;
  if (a <= 0.004) discard;
  oColor = vec4(vColor.rgb, a);
})";

// The four vertices of a quad carry the same half size, radius and mode, so interpolation leaves
// those unchanged, while the local offset varies and gives each fragment its place in the rect.
const char* const kUiVs = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aLocalHalf;
layout(location = 4) in vec2 aRadiusMode;
uniform mat4 uOrtho;
out vec2 vUv;
out vec4 vColor;
out vec4 vLocalHalf;
out vec2 vRadiusMode;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocalHalf = aLocalHalf;
  vRadiusMode = aRadiusMode;
  gl_Position = uOrtho * vec4(aPos, 0.0, 1.0);
})";

// One shader for rects and glyphs, so the whole UI keeps its order in a single draw.
const char* const kUiFs = R"(in vec2 vUv;
in vec4 vColor;
in vec4 vLocalHalf;
in vec2 vRadiusMode;
uniform sampler2D uAtlas;
out vec4 oColor;
void main() {
  float a;
  if (vRadiusMode.y > 0.5) {
    a = texture(uAtlas, vUv).r;
  } else {
    float r = vRadiusMode.x;
    vec2 q = abs(vLocalHalf.xy) - vLocalHalf.zw + vec2(r);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    a = clamp(0.5 - d, 0.0, 1.0);
  }
  a *= vColor.a;
  if (a <= 0.004) discard;
  oColor = vec4(vColor.rgb, a);
})";

const std::vector<ShaderProgramSource>& ShaderPrograms() {
  static const std::vector<ShaderProgramSource> programs = {
      {"mesh", kMeshVs, kMeshFs},
      {"color", kColorVs, kColorFs},
      {"particle", kParticleVs, kParticleFs},
      {"text", kTextVs, kTextFs},
      {"ui", kUiVs, kUiFs},
  };
  return programs;
}

}  // namespace bv::gl
