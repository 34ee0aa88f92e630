#pragma once
#include <string>

#include "render/GlApi.h"
#include "render/ShaderProgram.h"

class World;

/// Draws the 3D part of a frame: clears to the main camera's background and draws the scene
/// from that camera. Owns its GL objects; needs a current context for its whole life.
class ScenePainter {
 public:
  ScenePainter() = default;
  ~ScenePainter();
  ScenePainter(const ScenePainter&) = delete;
  ScenePainter& operator=(const ScenePainter&) = delete;

  /// Compiles the shaders. False with `error` set to one line.
  bool Init(gl::Dialect dialect, std::string& error);
  /// Draws `world` into a `width` × `height` target.
  void Draw(World& world, int width, int height);

 private:
  ShaderProgram lit_;
};
