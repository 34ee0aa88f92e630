#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Math.h"
#include "render/drawlist/DrawList.h"
#include "render/drawlist/MeshStore.h"

class ParticleEffect;
class Renderer;
class SceneNode;
class TrailEffect;
class World;
struct Mesh;

/// Turns what the main camera of a world sees into a `DrawList`, without touching the GPU.
/// Leaves out renderers off screen, wholly lost in the fog or fully see-through; draws the
/// renderers of one mesh content together (one batch of instances); gives soft shadow blobs
/// to objects that moved lately; lays out trail ribbons facing the camera and particles as
/// camera-facing quads. Remembers renderers between frames (their mesh copies and moves) and
/// forgets those not seen for a while.
class DrawListBuilder {
 public:
  /// Fills `out` (cleared first) for `world` drawn into a `width` × `height` target.
  void Build(World& world, int width, int height, DrawList& out);

  /// Mesh copies made or filled again so far (each is one upload).
  std::uint64_t Uploads() const { return meshes_.Uploads(); }

 private:
  // What the builder remembers of one renderer between frames.
  struct RendererState {
    std::shared_ptr<MeshContent> mesh;
    const Mesh* source = nullptr;
    std::uint64_t revision = 0;
    std::uint64_t weightsRevision = 0;
    std::uint64_t lastFrame = 0;  // frame the renderer was last in view
    Vec3 lastPosition{0.0f};
    double movedAt = -1e9;  // game time it was last seen moving
  };
  // Renderers of one mesh content drawn together, in the order they were met.
  struct Group {
    const MeshContent* mesh = nullptr;
    std::vector<const Renderer*> members;
  };

  void Collect(World& world);
  void AddBatches(DrawList& out, double now);
  static void AddGroups(const std::vector<Group>& groups, DrawPass pass, DrawList& out);
  const MeshContent& Prepare(const Renderer& renderer, DrawList& out);
  void AddShadow(const Renderer& renderer, double now, std::vector<FlatVertex>& out);
  static void AddTrail(const TrailEffect& trail, const Vec3& cameraPosition, double now, std::vector<FlatVertex>& out);
  static void AddParticles(const ParticleEffect& effect, const Vec3& right, const Vec3& up,
                           std::vector<FlatVertex>& out);
  void Forget(DrawList& out);

  MeshStore meshes_;
  std::unordered_map<std::uint64_t, RendererState> states_;  // by renderer instance id
  std::vector<const Renderer*> renderers_;
  std::vector<const TrailEffect*> trails_;
  std::vector<const ParticleEffect*> particles_;
  std::vector<const SceneNode*> stack_;
  std::uint64_t frame_ = 0;
};
