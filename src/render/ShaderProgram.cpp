/*
 * Builds a GL program from two sources and owns it through its id, where 0 means none. Build
 * releases the old program first, compiles each stage behind the dialect's header and links them.
 * A failure is reported as one line and leaves program_ at 0, with the GL objects made so far
 * deleted. Moving hands over the id and zeroes the source, so one program is not deleted twice.
 */
#include "render/ShaderProgram.h"

#include <vector>

namespace {

// First line of a compiler or linker log: enough to find the fault, one line on stderr.
std::string FirstLine(std::string log) {
  while (!log.empty() && (log.back() == '\n' || log.back() == '\0' || log.back() == ' ')) log.pop_back();
  const auto end = log.find('\n');
  return end == std::string::npos ? log : log.substr(0, end);
}

// The first line of a shader's or program's log (the getters differ only in name).
template <class GetIv, class GetLog>
std::string InfoLog(GLuint object, GetIv getIv, GetLog getLog) {
  GLint length = 0;
  getIv(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length includes the terminating zero, so 0 or 1 means an empty log; one zeroed
  // byte still makes a valid C string.
  std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
  getLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
  return FirstLine(std::string(log.data()));
}

// Returns 0 on failure, which is never the name of a shader.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  error = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

ShaderProgram::~ShaderProgram() { Release(); }

ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept : program_(other.program_) { other.program_ = 0; }

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
  // Without this check a self-move would delete the program it is meant to keep.
  if (this != &other) {
    Release();
    program_ = other.program_;
    other.program_ = 0;
  }
  return *this;
}

void ShaderProgram::Release() {
  if (program_ != 0) glDeleteProgram(program_);
  program_ = 0;
}

// The version directive must precede all other code in a GLSL source, so callers put this text in
// front.
std::string ShaderProgram::Header(gl::Dialect dialect, bool fragment) {
  if (dialect == gl::Dialect::Desktop330) return "#version 330 core\n";
  // ES has no default float precision in fragment shaders; phones have highp there.
  return fragment ? "#version 300 es\nprecision highp float;\n" : "#version 300 es\n";
}

bool ShaderProgram::Build(std::string_view name, std::string_view vertexSource,
                          std::string_view fragmentSource, gl::Dialect dialect, std::string& error) {
  Release();
  std::string stageError;
  GLuint vs = Compile(GL_VERTEX_SHADER, Header(dialect, false) + std::string(vertexSource), stageError);
  if (vs == 0) {
    error = std::string(name) + " vertex shader: " + stageError;
    return false;
  }
  GLuint fs = Compile(GL_FRAGMENT_SHADER, Header(dialect, true) + std::string(fragmentSource), stageError);
  if (fs == 0) {
    glDeleteShader(vs);
    error = std::string(name) + " fragment shader: " + stageError;
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // A shader still attached is only marked for deletion and goes away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return true;
  // The log has to be read before Release deletes the program.
  error = std::string(name) + " link: " + InfoLog(program_, glGetProgramiv, glGetProgramInfoLog);
  Release();
  return false;
}
