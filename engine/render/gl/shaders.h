#pragma once
// The renderer's shaders, written once for both dialects: GLSL 3.30 core on the desktop and
// GLSL ES 3.00 on phones. Only the first lines differ (the version, and the default float
// precision ES asks of fragment shaders). No GL here, so tests can check the sources.
#include <string>
#include <vector>

namespace bv::gl {

enum class ShaderDialect { Desktop330, Es300 };
enum class ShaderStage { Vertex, Fragment };

// What the GL context of this build speaks: WebGL 2 in a browser is GL ES 3.00.
#ifdef __EMSCRIPTEN__
inline constexpr ShaderDialect kPlatformDialect = ShaderDialect::Es300;
#else
inline constexpr ShaderDialect kPlatformDialect = ShaderDialect::Desktop330;
#endif

struct ShaderProgramSource {
  const char* name;
  const char* vertexBody;    // without a #version line
  const char* fragmentBody;
};

// The complete source of one stage in one dialect.
std::string ShaderSource(const char* body, ShaderStage stage, ShaderDialect dialect);

// Every program the renderer builds.
const std::vector<ShaderProgramSource>& ShaderPrograms();

extern const char* const kMeshVs;
extern const char* const kMeshFs;
extern const char* const kColorVs;
extern const char* const kColorFs;
extern const char* const kParticleVs;
extern const char* const kParticleFs;
extern const char* const kTextVs;
extern const char* const kTextFs;
extern const char* const kUiVs;
extern const char* const kUiFs;

}  // namespace bv::gl
