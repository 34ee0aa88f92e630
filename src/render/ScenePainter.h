#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Math.h"
#include "render/DrawFigures.h"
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
/// revision (or a skinned mesh's weights) moves; renderers whose meshes are equal share one GPU
/// copy and are drawn together, one draw call for all of them. Owns its GL objects; needs a
/// current context for its whole life.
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
  std::uint64_t Uploads() const { return uploads_; }
  /// What the last `Draw` sent to the GL.
  const DrawFigures& LastFrame() const { return lastFrame_; }

 private:
  struct MeshBuffers;
  // What the painter remembers of one renderer between frames.
  struct RendererState {
    std::shared_ptr<MeshBuffers> buffers;
    const Mesh* source = nullptr;
    std::uint64_t revision = 0;
    std::uint64_t weightsRevision = 0;
    std::uint64_t lastFrame = 0;   // frame the renderer was last drawn
    Vec3 lastPosition{0.0f};
    double movedAt = -1e9;         // game time it was last seen moving
  };
  // Renderers of one mesh content drawn together, in the order they were met.
  struct Group {
    MeshBuffers* buffers = nullptr;
    std::vector<const Renderer*> members;
  };
  // Unlit vertex of ribbons, particles and shadow blobs.
  struct FlatVertex {
    float x, y, z, r, g, b, a, u, v;
    float soft;  // 0: plain; else a round spot, u v −1..1 across, edge softness
  };

  RendererState& Prepare(const Renderer& renderer);
  void Upload(RendererState& state, const Renderer& renderer);
  // Draws each group with one call; its instances start at `firstInstance`, which moves on.
  void DrawGroups(const std::vector<Group>& groups, std::size_t& firstInstance);
  void AddShadow(const Renderer& renderer, double now);
  void AddTrail(const TrailEffect& trail, const Vec3& cameraPosition, double now);
  void AddParticles(const ParticleEffect& effect, const Vec3& right, const Vec3& up);
  static void Quad(std::vector<FlatVertex>& out, const Vec3 corners[4], const Color& color, float soft);
  void DrawFlat(const std::vector<FlatVertex>& vertices, const Mat4& viewProjection);
  void Forget(std::uint64_t frame);

  ShaderProgram lit_;
  ShaderProgram flat_;
  GLint viewProjectionAt_ = -1;
  GLuint flatVao_ = 0, flatVbo_ = 0;
  std::size_t flatCapacity_ = 0;
  GLuint instanceVbo_ = 0;
  std::vector<float> instances_;
  std::vector<FlatVertex> shadows_;
  std::vector<FlatVertex> effects_;
  std::unordered_map<std::uint64_t, RendererState> states_;  // by renderer instance id
  // Shared GPU copies of mesh contents by a hash of the content (equal hashes are compared).
  std::unordered_multimap<std::uint64_t, std::weak_ptr<MeshBuffers>> pool_;
  std::uint64_t frame_ = 0;
  std::uint64_t uploads_ = 0;
  DrawFigures lastFrame_;
};
