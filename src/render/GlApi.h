#pragma once
// The one place that includes OpenGL. Desktop builds load OpenGL 3.3 core through libepoxy;
// the browser build compiles the same renderer against OpenGL ES 3.0 (WebGL2). The drawing
// code uses only calls both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace gl {
/// Which shading language dialect the context speaks.
enum class Dialect { Desktop330, Es300 };

/// The dialect of the context current on this thread (ES when the context is OpenGL ES).
inline Dialect CurrentDialect() {
#ifdef __EMSCRIPTEN__
  return Dialect::Es300;
#else
  return epoxy_is_desktop_gl() ? Dialect::Desktop330 : Dialect::Es300;
#endif
}
}  // namespace gl
