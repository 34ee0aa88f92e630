#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Math.h"
#include "render/GlApi.h"
#include "render/ShaderProgram.h"

class ParticleEffect;
class Renderer;
class TrailEffect;
class World;
struct Mesh;

/// Draws the 3D part of a frame from the main camera: clears to its background, then every
/// visible `Renderer` (mesh in its material colour, one directional light plus ambient, fog
/// towards the background in the distance; `SkinnedMesh` with its blend shapes applied), soft
/// shadow blobs on the ground under objects that move, `TrailEffect` ribbons and
/// `ParticleEffect` particles. A renderer's mesh is uploaded once and again only when its
/// revision (or a skinned mesh's weights) moves. Owns its GL objects; needs a current context
/// for its whole life.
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

  /// Number of mesh uploads so far (each renderer's first, and one per change).
  std::uint64_t Uploads() const { return uploads_; }

 private:
  // A renderer's mesh on the GPU, and what it was made from.
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    const Mesh* source = nullptr;
    std::uint64_t revision = 0;
    std::uint64_t weightsRevision = 0;
    std::uint64_t lastFrame = 0;   // frame the renderer was last drawn
    Vec3 lastPosition{0.0f};
    double movedAt = -1e9;         // game time it was last seen moving
  };
  // Unlit vertex of ribbons, particles and shadow blobs.
  struct FlatVertex {
    float x, y, z, r, g, b, a, u, v;
    float soft;  // 0: plain; else a round spot, u v −1..1 across, edge softness
  };

  GpuMesh& Prepare(const Renderer& renderer);
  void Upload(GpuMesh& gpu, const Renderer& renderer);
  void DrawRenderers(const std::vector<const Renderer*>& renderers, bool transparent);
  void AddShadow(const Renderer& renderer, double now);
  void AddTrail(const TrailEffect& trail, const Vec3& cameraPosition, double now);
  void AddParticles(const ParticleEffect& effect, const Vec3& right, const Vec3& up);
  static void Quad(std::vector<FlatVertex>& out, const Vec3 corners[4], const Color& color, float soft);
  void DrawFlat(const std::vector<FlatVertex>& vertices, const Mat4& viewProjection);
  void Forget(std::uint64_t frame);

  ShaderProgram lit_;
  ShaderProgram flat_;
  GLuint flatVao_ = 0, flatVbo_ = 0;
  std::size_t flatCapacity_ = 0;
  std::vector<FlatVertex> shadows_;
  std::vector<FlatVertex> effects_;
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;  // by renderer instance id
  std::uint64_t frame_ = 0;
  std::uint64_t uploads_ = 0;
};
