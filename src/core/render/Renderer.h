#pragma once
#include <cstdint>
#include <memory>

#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/geometry/Bounds.h"
#include "core/geometry/Mesh.h"
#include "core/geometry/MeshRecipe.h"
#include "core/geometry/MeshSource.h"

template <class T>
class TypeBuilder;

/// A second colour laid over a renderer's own in a repeating figure, measured in mesh space (so
/// it turns and is cut with the mesh). The figures suit a body lathed around its X axis:
/// `Stripes` are rings across the axis, `Spiral` winds around it, `Dots` and `Checks` tile the
/// surface, `Bands` are rings across Y (for upright boxes such as clothes).
struct SurfacePattern {
  enum class Kind { None, Stripes, Spiral, Dots, Checks, Bands };
  Kind kind = Kind::None;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  /// Figures per metre along the axis (and about as many around it).
  float scale = 4.0f;
  bool operator==(const SurfacePattern&) const = default;
};

/// Draws a mesh at its node with a colour of its own (the material colour of this renderer
/// only). The mesh is shared: several renderers and mesh colliders may hold the same one.
/// Whoever changes the mesh calls `MeshChanged` (or `SetMesh`), which moves `MeshRevision`,
/// so a GPU renderer knows to upload it again.
class Renderer : public Behaviour, public MeshSource {
 public:
  /// The mesh drawn, or nullptr. Built from the procedural "mesh" of scene data on first use.
  const std::shared_ptr<Mesh>& SharedMesh() const override;
  /// Replaces the mesh (nullptr: draw nothing).
  void SetMesh(std::shared_ptr<Mesh> mesh);
  /// Tells users of the mesh that it was edited in place.
  void MeshChanged() { ++meshRevision_; }
  /// Moves whenever the mesh is replaced or edited.
  std::uint64_t MeshRevision() const override { return meshRevision_; }
  /// Own material colour (RGBA 0..1).
  const Color& GetColor() const { return color; }
  void SetColor(const Color& c) { color = c; }
  /// Figure drawn over the colour (none by default).
  const SurfacePattern& Pattern() const { return pattern_; }
  void SetPattern(const SurfacePattern& p) { pattern_ = p; }
  /// World-space box around the mesh as the node places it now (empty box without a mesh).
  /// Kept until the mesh or the node's world transform changes, so repeated reads are cheap.
  Bounds WorldBounds() const;
  /// Mesh-space box around the mesh.
  Bounds LocalBounds() const;
  /// Whether the renderer draws at all right now (enabled, node active, has a mesh).
  bool IsVisible() const;

  /// Scene-data fields: "mesh" (a procedural mesh), "color".
  static void Describe(TypeBuilder<Renderer>& b);

 protected:
  MeshRecipe mesh;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};

 private:
  SurfacePattern pattern_;
  mutable std::shared_ptr<Mesh> mesh_;
  mutable bool built_ = false;
  std::uint64_t meshRevision_ = 1;
  mutable std::uint64_t boundsRevision_ = 0;
  mutable Bounds localBounds_;
  mutable const Mesh* boundsMesh_ = nullptr;
  // WorldBounds as last worked out, for this mesh, mesh revision and node transform version.
  mutable Bounds worldBounds_;
  mutable const Mesh* worldBoundsMesh_ = nullptr;
  mutable std::uint64_t worldBoundsRevision_ = 0;
  mutable std::uint32_t worldBoundsVersion_ = 0;
};
