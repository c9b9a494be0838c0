#pragma once
// Small GL helpers shared by the renderer's passes: shader programs and streamed vertex
// buffers. Internal to the GL backend; includes GL, so never include it from a public header.
#include "engine/render/gl/gl_api.h"

#include <string>
#include <vector>

namespace bv::gl {

// Compiles and links; on failure logs the GL info log (naming `name`) and returns 0.
GLuint MakeProgram(const char* name, const char* vertexSource, const char* fragmentSource);

// Replaces a buffer's contents for this frame; the driver may hand back fresh storage
// instead of waiting for the GPU to finish with last frame's.
template <class T>
void Stream(GLenum target, GLuint buffer, const std::vector<T>& data) {
  glBindBuffer(target, buffer);
  glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(), GL_STREAM_DRAW);
}

// A float vertex attribute at `location`, `count` floats at byte `offset` of a `stride`.
void FloatAttribute(GLuint location, int count, size_t stride, size_t offset, GLuint divisor = 0);

}  // namespace bv::gl
