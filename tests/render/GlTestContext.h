/*
 * Opens a hidden window with a GL context of the chosen dialect and closes both again, context
 * first, when the object dies. Failures are stored, not thrown, so a test checks Ok() before
 * drawing and reports Error().
 */
#pragma once
// An OpenGL context on SDL's offscreen driver (EGL pbuffer, Mesa's software renderer), so
// that render tests never touch a developer's display.
#include <SDL.h>

#include <string>

#include "app/KeepDriverLibrariesLoaded.h"

class GlTestContext {
 public:
  enum class Kind { Core33, Es30 };

  GlTestContext(Kind kind, int width, int height) {
    // Override priority beats an SDL_VIDEODRIVER environment variable, and the hint must be in
    // place before the video subsystem picks its driver.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error_ = SDL_GetError();
      return;
    }
    started_ = true;
    // SDL reads these attributes when the window and context are created, so they come first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        kind == Kind::Core33 ? SDL_GL_CONTEXT_PROFILE_CORE : SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind == Kind::Core33 ? 3 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_ != nullptr) context_ = SDL_GL_CreateContext(window_);
    // Also reached when the window failed, as the context is then still null.
    if (context_ == nullptr) error_ = SDL_GetError();
    else KeepDriverLibrariesLoaded();
  }
  ~GlTestContext() {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (started_) SDL_Quit();
  }
  // A copy would destroy the same window and context twice.
  GlTestContext(const GlTestContext&) = delete;
  GlTestContext& operator=(const GlTestContext&) = delete;

  /// Test-name suffix of a dialect, for suites run in both.
  static const char* Name(Kind kind) { return kind == Kind::Core33 ? "Gl33" : "Es30"; }

  bool Ok() const { return context_ != nullptr; }
  const std::string& Error() const { return error_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool started_ = false;
  std::string error_;
};
