/*
 * Deforms a mesh by adding weighted blend-shape deltas to a copy of its vertex positions, so the
 * shared mesh stays untouched. Shapes and weights are matched by index; the weight list may be
 * shorter than the shape list, and a missing entry counts as zero. The weight setters move a
 * revision only when a stored value really changes.
 */
#include "core/render/SkinnedMesh.h"

#include "core/data/TypeBuilder.h"

int SkinnedMesh::BlendShapeCount() const {
  const auto& m = SharedMesh();
  return m ? static_cast<int>(m->blendShapes.size()) : 0;
}

int SkinnedMesh::BlendShapeIndex(std::string_view name) const {
  const auto& m = SharedMesh();
  if (!m) return -1;
  for (std::size_t i = 0; i < m->blendShapes.size(); ++i)
    if (m->blendShapes[i].name == name) return static_cast<int>(i);
  return -1;
}

float SkinnedMesh::GetBlendShapeWeight(int index) const {
  if (index < 0 || index >= static_cast<int>(weights.size())) return 0.0f;
  return weights[static_cast<std::size_t>(index)];
}

void SkinnedMesh::SetBlendShapeWeight(int index, float weight) {
  if (index < 0 || index >= BlendShapeCount()) return;
  const auto i = static_cast<std::size_t>(index);
  // Grows the list on demand: index 3 on an empty list makes four entries, the new ones zero.
  if (weights.size() <= i) weights.resize(i + 1, 0.0f);
  if (weights[i] == weight) return;
  weights[i] = weight;
  ++weightsRevision_;
}

void SkinnedMesh::SetBlendShapeWeight(std::string_view name, float weight) {
  // An unknown name arrives as −1, which the index overload ignores.
  SetBlendShapeWeight(BlendShapeIndex(name), weight);
}

std::vector<Vec3> SkinnedMesh::DeformedPositions() const {
  const auto& m = SharedMesh();
  if (!m) return {};
  std::vector<Vec3> out = m->positions;
  for (std::size_t s = 0; s < m->blendShapes.size() && s < weights.size(); ++s) {
    // Weights are percentages: 50 adds half of each delta, 150 one and a half times.
    const float w = weights[s] / 100.0f;
    if (w == 0.0f) continue;
    const auto& d = m->blendShapes[s].deltaPositions;
    for (std::size_t i = 0; i < out.size() && i < d.size(); ++i) out[i] += d[i] * w;
  }
  return out;
}

void SkinnedMesh::Describe(TypeBuilder<SkinnedMesh>& b) {
  b.Inherit<Renderer>().Field("weights", &SkinnedMesh::weights);
}
