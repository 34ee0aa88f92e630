#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "render/DrawFigures.h"
#include "render/GlApi.h"
#include "render/ShaderProgram.h"
#include "render/drawlist/DrawList.h"
#include "render/drawlist/DrawListBuilder.h"

class World;

/// Draws the 3D part of a frame from the main camera: clears to its background, then every
/// visible `Renderer` (mesh in its material colour, one directional light plus ambient, fog
/// towards the background in the distance; `SkinnedMesh` with its blend shapes applied), soft
/// shadow blobs on the ground under objects that move, `TrailEffect` ribbons and
/// `ParticleEffect` particles. What to draw comes from a `DrawListBuilder`; this class only
/// executes the list: it fills the GPU copies the list names, uploads the frame's instances
/// at once and draws each batch with one call. Owns its GL objects; needs a current context
/// for its whole life.
class ScenePainter {
 public:
  ScenePainter();
  ~ScenePainter();
  ScenePainter(const ScenePainter&) = delete;
  ScenePainter& operator=(const ScenePainter&) = delete;

  /// Compiles the shaders. False with `error` set to one line.
  bool Init(gl::Dialect dialect, std::string& error);
  /// Draws `world` into a `width` × `height` target.
  void Draw(World& world, int width, int height);

  /// Number of mesh uploads so far (a mesh content's first draw, and one per change).
  std::uint64_t Uploads() const { return builder_.Uploads(); }
  /// What the last `Draw` sent to the GL.
  const DrawFigures& LastFrame() const { return lastFrame_; }

 private:
  struct MeshBuffers;

  void Execute(const DrawList& list);
  void UpdateMeshes(const DrawList& list);
  void UseLit(const DrawList& list);
  void DrawBatches(const DrawList& list, DrawPass pass);
  void DrawFlat(const std::vector<FlatVertex>& vertices, const Mat4& viewProjection);

  DrawListBuilder builder_;
  DrawList list_;
  ShaderProgram lit_;
  ShaderProgram flat_;
  GLint viewProjectionAt_ = -1;
  GLuint flatVao_ = 0, flatVbo_ = 0;
  std::size_t flatCapacity_ = 0;
  GLuint instanceVbo_ = 0;
  std::unordered_map<MeshId, std::unique_ptr<MeshBuffers>> meshes_;  // GPU copies of the list's mesh contents
  DrawFigures lastFrame_;
};
