// The renderer's shaders must also compile as GLSL ES 3.00, so a phone build is a port and
// not a rewrite. glslang's reference compiler checks both dialects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/render/gl/shaders.h"

namespace bv::gl {
namespace {

constexpr const char* kValidator = "/usr/bin/glslangValidator";

// Compiles one stage; returns glslang's exit code and keeps its report in `log`.
int Validate(const std::string& source, ShaderStage stage, const std::string& name, std::string& log) {
  auto dir = std::filesystem::temp_directory_path() / ("bv_shaders_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto file = dir / (name + (stage == ShaderStage::Vertex ? ".vert" : ".frag"));
  auto out = dir / (name + ".log");
  std::ofstream(file) << source;
  const std::string cmd = std::string(kValidator) + " '" + file.string() + "' > '" + out.string() + "' 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  log.assign(std::istreambuf_iterator<char>(in), {});
  return rc;
}

TEST(ShaderDialects, EveryProgramCompilesAsDesktopAndAsEsGlsl) {
  if (!std::filesystem::exists(kValidator)) GTEST_SKIP() << "glslang-tools is not installed (tools/install-deps.sh adds it)";
  ASSERT_FALSE(ShaderPrograms().empty());
  for (ShaderDialect dialect : {ShaderDialect::Desktop330, ShaderDialect::Es300}) {
    const char* tag = dialect == ShaderDialect::Es300 ? "es" : "core";
    for (const ShaderProgramSource& p : ShaderPrograms()) {
      for (auto [stage, body] : {std::pair{ShaderStage::Vertex, p.vertexBody}, std::pair{ShaderStage::Fragment, p.fragmentBody}}) {
        std::string log;
        EXPECT_EQ(Validate(ShaderSource(body, stage, dialect), stage, std::string(p.name) + "_" + tag, log), 0)
            << p.name << " (" << tag << "): " << log;
      }
    }
  }
}

TEST(ShaderDialects, TheValidatorRejectsAnEsShaderWithoutPrecision) {
  if (!std::filesystem::exists(kValidator)) GTEST_SKIP() << "glslang-tools is not installed";
  // Guards the test above: ES fragment shaders need a default float precision.
  std::string log;
  const std::string bare = std::string("#version 300 es\n") + kMeshFs;
  EXPECT_NE(Validate(bare, ShaderStage::Fragment, "bare", log), 0) << log;
}

}  // namespace
}  // namespace bv::gl
