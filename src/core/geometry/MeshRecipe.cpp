/*
 * Turns a JSON mesh description into a recipe, and a recipe into a mesh. Decoding fills a local
 * recipe, checks each field as it is read, then checks the rules that span several fields, and
 * hands the result over last, so a failed decode leaves the caller's recipe as it was. Building
 * repeats none of these checks, so a recipe filled in by code has to keep the same limits itself.
 */
#include "core/geometry/MeshRecipe.h"

#include <nlohmann/json.hpp>

#include "core/geometry/Mesh.h"
#include "core/geometry/MeshFactory.h"

std::shared_ptr<Mesh> MeshRecipe::Build() const {
  Mesh m;
  switch (kind) {
    case MeshKind::None: return nullptr;
    case MeshKind::Box: m = mesh_factory::Box(size); break;
    case MeshKind::Cylinder: m = mesh_factory::Cylinder(radius, height, segments); break;
    case MeshKind::Sphere: m = mesh_factory::Sphere(radius, segments, rings); break;
    case MeshKind::Capsule: m = mesh_factory::Capsule(radius, height, segments, rings); break;
    case MeshKind::Roller: m = mesh_factory::Roller(radius, height, segments, rings); break;
    // The mesh gets its normals from its triangles here, so the indices must already be in place
    // and within range.
    case MeshKind::Custom:
      m.positions = positions;
      m.indices = indices;
      mesh_factory::ComputeNormals(m);
      break;
  }
  if (stretch != Vec3(0.0f)) {
    BlendShape b;
    b.name = "Stretch";
    b.deltaPositions.reserve(m.positions.size());
    // Each delta is an offset from the vertex, not its target: with stretch (0, 1, 0) a vertex at
    // y = 0.5 gets 0.5 and ends at y = 1 under full weight.
    for (const Vec3& p : m.positions) b.deltaPositions.push_back(p * stretch);
    m.blendShapes.push_back(std::move(b));
  }
  return std::make_shared<Mesh>(std::move(m));
}

namespace {
// Returns false in every case, so a caller can record the error and leave in one statement. An
// empty path means the mesh object itself.
bool Fail(FieldError& err, std::string path, std::string message) {
  err.path = std::move(path);
  err.message = std::move(message);
  return false;
}
}  // namespace

bool FieldCodec<MeshRecipe>::Decode(const nlohmann::json& j, MeshRecipe& out, const FieldContext& ctx,
                                  FieldError& err) {
  using field_codec::Describe;
  if (!j.is_object())
    return field_codec::Expected(err, "a mesh {\"kind\": \"box\" | \"cylinder\" | \"sphere\" | "
                                      "\"capsule\" | \"roller\" | \"custom\", ...}", j);
  static const std::pair<const char*, MeshKind> kKinds[] = {
      {"none", MeshKind::None},       {"box", MeshKind::Box},         {"cylinder", MeshKind::Cylinder},
      {"sphere", MeshKind::Sphere},   {"capsule", MeshKind::Capsule}, {"roller", MeshKind::Roller},
      {"custom", MeshKind::Custom}};
  MeshRecipe recipe;
  auto kindIt = j.find("kind");
  if (kindIt == j.end()) return Fail(err, "", "a mesh needs a \"kind\"");
  bool known = false;
  // A kind that is not a string, such as 3, skips the search and gets the same error as an unknown
  // name.
  if (kindIt->is_string())
    for (auto& [name, k] : kKinds)
      if (*kindIt == name) {
        recipe.kind = k;
        known = true;
      }
  if (!known)
    return Fail(err, "/kind", "unknown mesh kind " + Describe(*kindIt) +
                                  " (one of: none, box, cylinder, sphere, capsule, roller, custom)");
  // These defaults must be set before the loop below, so that given fields override them whatever
  // their order: a roller with only "rings": 6 keeps 48 segments.
  if (recipe.kind == MeshKind::Roller) {  // the cut body wants its finer default grid
    recipe.segments = 48;
    recipe.rings = 10;
    recipe.radius = 0.5f;
    recipe.height = 1.0f;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    FieldError sub;
    bool ok = true;
    std::string problem;
    if (key == "kind") {
      // Already read above; without this branch it would be refused as an unknown field.
      continue;
    } else if (key == "size") {
      ok = FieldCodec<Vec3>::Decode(v, recipe.size, ctx, sub);
      if (ok && (recipe.size.x < 0 || recipe.size.y < 0 || recipe.size.z < 0))
        problem = "expected a size >= 0 on every axis, got " + Describe(v);
    } else if (key == "radius" || key == "height") {
      float& f = key == "radius" ? recipe.radius : recipe.height;
      ok = FieldCodec<float>::Decode(v, f, ctx, sub);
      if (ok && f < 0) problem = "expected a value >= 0, got " + Describe(v);
    } else if (key == "segments") {
      ok = FieldCodec<int>::Decode(v, recipe.segments, ctx, sub);
      if (ok && recipe.segments < 3) problem = "expected at least 3 segments, got " + Describe(v);
    } else if (key == "rings") {
      ok = FieldCodec<int>::Decode(v, recipe.rings, ctx, sub);
      // One ring is enough for a capsule cap, so the stricter limit for spheres waits until all
      // fields are read.
      if (ok && recipe.rings < 1) problem = "expected at least 1 ring, got " + Describe(v);
    } else if (key == "stretch") {
      ok = FieldCodec<Vec3>::Decode(v, recipe.stretch, ctx, sub);
    } else if (key == "positions") {
      ok = FieldCodec<std::vector<Vec3>>::Decode(v, recipe.positions, ctx, sub);
    } else if (key == "indices") {
      ok = FieldCodec<std::vector<std::uint32_t>>::Decode(v, recipe.indices, ctx, sub);
    } else {
      return Fail(err, "/" + key, "unknown mesh field " + Describe(key) +
                                      " (kind, size, radius, height, segments, rings, stretch, "
                                      "positions, indices)");
    }
    // The field decoder's own path is appended to the key, so the error can point inside the
    // value.
    if (!ok) return Fail(err, "/" + key + sub.path, sub.message);
    if (!problem.empty()) return Fail(err, "/" + key, problem);
  }
  if (recipe.kind == MeshKind::Sphere && recipe.rings < 2)
    return Fail(err, "/rings", "a sphere needs at least 2 rings");
  if (recipe.kind == MeshKind::Custom) {
    // Tested first because an empty list would pass the multiple-of-three test.
    if (recipe.indices.empty()) return Fail(err, "/indices", "the mesh has no triangles");
    if (recipe.indices.size() % 3 != 0)
      return Fail(err, "/indices", "expected three indices per triangle, got " +
                                       std::to_string(recipe.indices.size()) + " indices");
    // With four positions the valid indices are 0 to 3; with none, even index 0 is refused.
    for (std::size_t i = 0; i < recipe.indices.size(); ++i)
      if (recipe.indices[i] >= recipe.positions.size())
        return Fail(err, "/indices/" + std::to_string(i),
                    "index " + std::to_string(recipe.indices[i]) + " is past the " +
                        std::to_string(recipe.positions.size()) + " positions");
  }
  out = std::move(recipe);
  return true;
}
