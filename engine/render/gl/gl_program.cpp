/*
 * Builds shader programs from source text and describes vertex attributes to GL. MakeProgram
 * compiles both stages through CompileStage, links them, and reports failure as 0. A GL context
 * must be current for every call here.
 */
#include "engine/render/gl/gl_program.h"

#include "engine/core/log.h"

namespace bv::gl {
namespace {

GLuint CompileStage(const char* name, GLenum stage, const char* source) {
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    LogEngine("render", std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                            " shader does not compile: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint MakeProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
  GLuint vs = CompileStage(name, GL_VERTEX_SHADER, vertexSource);
  GLuint fs = CompileStage(name, GL_FRAGMENT_SHADER, fragmentSource);
  GLuint p = 0;
  // Both stages have been compiled by now even if the first failed, so one run logs the errors of
  // both.
  if (vs && fs) {
    p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetProgramInfoLog(p, sizeof log, nullptr, log);
      LogEngine("render", std::string(name) + " shader does not link: " + log);
      glDeleteProgram(p);
      p = 0;
    }
  }
  // A linked program keeps what it needs; shaders still attached are only marked, and go when the
  // program is deleted.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  return p;
}

// Records into the bound vertex array and reads from the buffer bound to GL_ARRAY_BUFFER at this
// moment, so bind both first.
void FloatAttribute(GLuint location, int count, size_t stride, size_t offset, GLuint divisor) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, count, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                        reinterpret_cast<const void*>(offset));
  glVertexAttribDivisor(location, divisor);
}

}  // namespace bv::gl
