#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Math.h"
#include "core/data/FieldCodec.h"

struct Mesh;

/// Which procedural mesh a `MeshRecipe` makes.
enum class MeshKind {
  None,      ///< no mesh
  Box,       ///< `size`
  Cylinder,  ///< `radius`, `height` along Y, `segments` around
  Sphere,    ///< `radius`, `segments` around, `rings` from pole to pole
  Capsule,   ///< `radius`, `height` (caps included) along Y, `segments`, `rings` per cap
  Roller,    ///< the roller's body: closed barrel along X, `height` wide, `radius`, `segments`, `rings`
  Custom,    ///< explicit `positions` and `indices`
};

/// A procedural mesh described in scene data, e.g. `{"kind": "cylinder", "radius": 0.5,
/// "height": 2, "segments": 24}`. `stretch` (non-zero) adds a blend shape "Stretch" whose
/// full weight (100) moves each vertex by its position times `stretch`, per axis.
struct MeshRecipe {
  MeshKind kind = MeshKind::None;
  Vec3 size{1.0f};
  float radius = 0.5f;
  float height = 1.0f;
  int segments = 24;
  int rings = 12;
  Vec3 stretch{0.0f};
  std::vector<Vec3> positions;
  std::vector<std::uint32_t> indices;

  /// Builds the mesh (nullptr for MeshKind::None).
  std::shared_ptr<Mesh> Build() const;
};

/// Reads a mesh description and rejects what cannot make a mesh: a negative size, radius or
/// height, too few segments or rings, a custom mesh without triangles or with indices out of range.
template <>
struct FieldCodec<MeshRecipe> {
  static bool Decode(const nlohmann::json& j, MeshRecipe& out, const FieldContext& ctx,
                     FieldError& err);
};
