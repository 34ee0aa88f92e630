#pragma once
#include <string>
#include <string_view>

#include "render/GlApi.h"

/// A linked GLSL program. Sources are written without a `#version` line, in the subset shared
/// by GLSL 3.30 core and GLSL ES 3.00 (`in`/`out`, `texture`, explicit attribute locations);
/// the header for the context's dialect is put in front. Owns the GL program; needs a current
/// context for its whole life.
class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(ShaderProgram&& other) noexcept;
  ShaderProgram& operator=(ShaderProgram&& other) noexcept;
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  /// The `#version` line (and default precision for ES) put in front of every source.
  static std::string Header(gl::Dialect dialect, bool fragment);

  /// Compiles and links; on failure returns false with `error` set to one line naming `name`
  /// and the compiler's first message.
  bool Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
             gl::Dialect dialect, std::string& error);

  GLuint Id() const { return program_; }
  void Use() const { glUseProgram(program_); }
  /// Location of a uniform (-1 when the compiler dropped it).
  GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

 private:
  void Release();
  GLuint program_ = 0;
};
