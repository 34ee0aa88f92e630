#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Math.h"

/// Names one mesh content for the whole life of the painter; never reused.
using MeshId = std::uint64_t;

/// One mesh content ready for the GPU: position and normal interleaved per vertex, and whole
/// triangles whose indices all point at vertices.
struct MeshContent {
  MeshId id = 0;
  std::vector<float> vertices;  // x y z, nx ny nz
  std::vector<std::uint32_t> indices;
  bool dynamic = false;  // a deforming mesh, filled again whenever its weights move
};

/// Where one renderer is drawn and in which colours, laid out as the lit shader reads it.
struct DrawInstance {
  Mat4 model{1.0f};
  glm::mat3 normalMatrix{1.0f};
  Color color{0.0f};
  Color patternColor{0.0f};  // zero when there is no pattern
  Vec2 pattern{0.0f};        // pattern kind, figures per metre
};
static_assert(sizeof(DrawInstance) == 35 * sizeof(float), "instances are uploaded as they are");

/// Solid meshes are drawn first with the depth buffer written; see-through ones blended after.
enum class DrawPass { Opaque, Transparent };

/// Instances of one mesh content drawn with one call: `instanceCount` instances from
/// `firstInstance` on in the frame's instance list.
struct DrawBatch {
  MeshId mesh = 0;
  DrawPass pass = DrawPass::Opaque;
  std::size_t firstInstance = 0;
  std::size_t instanceCount = 0;
  std::size_t trianglesEach = 0;

  bool operator==(const DrawBatch&) const = default;
};

/// Unlit vertex of ribbons, particles and shadow blobs.
struct FlatVertex {
  float x, y, z, r, g, b, a, u, v;
  float soft;  // 0: plain; else a round spot, u v −1..1 across, edge softness
};

/// Everything one frame of the 3D view asks of the GPU, in the order it is drawn: clear to the
/// background; opaque batches; shadow blobs; see-through batches; trails and particles.
struct DrawList {
  Color background{0.0f, 0.0f, 0.0f, 1.0f};
  bool hasView = false;  // false: nothing but the clear (no camera, or an empty target)
  Mat4 viewProjection{1.0f};
  Vec3 cameraPosition{0.0f};
  Vec3 towardsLight{0.0f, 1.0f, 0.0f};
  float fogStart = 0.0f, fogEnd = 1.0f;  // where the fog starts and where it is complete

  std::vector<const MeshContent*> uploads;  // to fill on the GPU before drawing (valid until the next build)
  std::vector<MeshId> released;              // contents no renderer holds any more
  std::vector<DrawInstance> instances;
  std::vector<DrawBatch> batches;  // the opaque ones first
  std::vector<FlatVertex> shadows;
  std::vector<FlatVertex> effects;

  void Clear();
};
