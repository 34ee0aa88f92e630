#pragma once
#include <string_view>
#include <vector>

#include "core/render/Renderer.h"

/// A renderer whose mesh is deformed by weighted blend shapes (weights usually 0..100; other
/// values extrapolate). Weights live here, not in the shared mesh.
class SkinnedMesh : public Renderer {
 public:
  /// Number of blend shapes of the mesh.
  int BlendShapeCount() const;
  /// Index of the blend shape of this name, or −1.
  int BlendShapeIndex(std::string_view name) const;
  /// Weight of a blend shape (0 when out of range or never set).
  float GetBlendShapeWeight(int index) const;
  /// Sets a weight; an index outside the mesh's blend shapes is ignored.
  void SetBlendShapeWeight(int index, float weight);
  void SetBlendShapeWeight(std::string_view name, float weight);
  /// Moves whenever a weight changes.
  std::uint64_t WeightsRevision() const { return weightsRevision_; }
  /// Vertex positions with the weighted blend shapes applied (mesh space).
  std::vector<Vec3> DeformedPositions() const;
  /// Scene-data fields: the renderer's plus "weights" (one per blend shape, in order).
  static void Describe(TypeBuilder<SkinnedMesh>& b);

 private:
  std::vector<float> weights;
  std::uint64_t weightsRevision_ = 1;
};
