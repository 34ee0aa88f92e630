/*
 * Reads a mesh description from JSON and builds a mesh from it. Decode fills a local spec, checks
 * the fields one by one and then the rules that depend on the kind, and writes `out` only at the
 * end, so a failed decode leaves `out` unchanged. Errors carry the path of the offending value
 * within the mesh. Build chooses a generator by kind, or copies the custom lists, and then adds
 * the optional stretch shape.
 */
#include "core/render/MeshSpec.h"

#include "core/render/Mesh.h"
#include "core/render/MeshFactory.h"

// Each call makes a separate mesh, so callers that want to share one must keep the returned
// pointer. `None` yields null.
std::shared_ptr<Mesh> MeshSpec::Build() const {
  Mesh m;
  switch (kind) {
    case MeshKind::None: return nullptr;
    case MeshKind::Box: m = mesh_factory::Box(size); break;
    case MeshKind::Cylinder: m = mesh_factory::Cylinder(radius, height, segments); break;
    case MeshKind::Sphere: m = mesh_factory::Sphere(radius, segments, rings); break;
    case MeshKind::Capsule: m = mesh_factory::Capsule(radius, height, segments, rings); break;
    case MeshKind::Roller: m = mesh_factory::Roller(radius, height, segments, rings); break;
    case MeshKind::Custom:
      m.positions = positions;
      m.indices = indices;
      mesh_factory::ComputeNormals(m);
      break;
  }
  // Each delta is the position times `stretch`, axis by axis, so adding it in full scales the mesh
  // by 1 + stretch about its origin: with (0, 1, 0), the vertex (1, 2, 3) moves to (1, 4, 3). The
  // deltas follow the order of the positions, so this must come after the mesh is filled.
  if (stretch != Vec3(0.0f)) {
    BlendShape b;
    b.name = "Stretch";
    b.deltaPositions.reserve(m.positions.size());
    for (const Vec3& p : m.positions) b.deltaPositions.push_back(p * stretch);
    m.blendShapes.push_back(std::move(b));
  }
  return std::make_shared<Mesh>(std::move(m));
}

namespace {
// Returns false so that callers can record the error and leave in one statement.
bool Fail(FieldError& err, std::string path, std::string message) {
  err.path = std::move(path);
  err.message = std::move(message);
  return false;
}
}  // namespace

bool FieldCodec<MeshSpec>::Decode(const nlohmann::json& j, MeshSpec& out, const FieldContext& ctx,
                                  FieldError& err) {
  using field_codec::Describe;
  if (!j.is_object())
    return field_codec::Expected(err, "a mesh {\"kind\": \"box\" | \"cylinder\" | \"sphere\" | "
                                      "\"capsule\" | \"roller\" | \"custom\", ...}", j);
  static const std::pair<const char*, MeshKind> kKinds[] = {
      {"none", MeshKind::None},       {"box", MeshKind::Box},         {"cylinder", MeshKind::Cylinder},
      {"sphere", MeshKind::Sphere},   {"capsule", MeshKind::Capsule}, {"roller", MeshKind::Roller},
      {"custom", MeshKind::Custom}};
  MeshSpec spec;
  // Looked up ahead of the other fields because the defaults depend on it, wherever it stands in
  // the object.
  auto kindIt = j.find("kind");
  if (kindIt == j.end()) return Fail(err, "", "a mesh needs a \"kind\"");
  bool known = false;
  // A kind that is not a string leaves `known` false and gets the same error as an unknown name.
  if (kindIt->is_string())
    for (auto& [name, k] : kKinds)
      if (*kindIt == name) {
        spec.kind = k;
        known = true;
      }
  if (!known)
    return Fail(err, "/kind", "unknown mesh kind " + Describe(*kindIt) +
                                  " (one of: none, box, cylinder, sphere, capsule, roller, custom)");
  // Set before the field loop so that given values override them: a roller with only "segments":
  // 24 still gets 10 rings.
  if (spec.kind == MeshKind::Roller) {  // the cut body wants its finer default grid
    spec.segments = 48;
    spec.rings = 10;
    spec.radius = 0.5f;
    spec.height = 1.0f;
  }
  // Two kinds of failure are kept apart: `ok` is false when the value cannot be decoded, with the
  // details in `sub`, while `problem` is set when it decodes but is out of range.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    FieldError sub;
    bool ok = true;
    std::string problem;
    if (key == "kind") {
      continue;
    } else if (key == "size") {
      ok = FieldCodec<Vec3>::Decode(v, spec.size, ctx, sub);
      if (ok && (spec.size.x < 0 || spec.size.y < 0 || spec.size.z < 0))
        problem = "expected a size >= 0 on every axis, got " + Describe(v);
    } else if (key == "radius" || key == "height") {
      float& f = key == "radius" ? spec.radius : spec.height;
      ok = FieldCodec<float>::Decode(v, f, ctx, sub);
      if (ok && f < 0) problem = "expected a value >= 0, got " + Describe(v);
    } else if (key == "segments") {
      ok = FieldCodec<int>::Decode(v, spec.segments, ctx, sub);
      if (ok && spec.segments < 3) problem = "expected at least 3 segments, got " + Describe(v);
    } else if (key == "rings") {
      ok = FieldCodec<int>::Decode(v, spec.rings, ctx, sub);
      if (ok && spec.rings < 1) problem = "expected at least 1 ring, got " + Describe(v);
    } else if (key == "stretch") {
      ok = FieldCodec<Vec3>::Decode(v, spec.stretch, ctx, sub);
    } else if (key == "positions") {
      ok = FieldCodec<std::vector<Vec3>>::Decode(v, spec.positions, ctx, sub);
    } else if (key == "indices") {
      ok = FieldCodec<std::vector<std::uint32_t>>::Decode(v, spec.indices, ctx, sub);
    } else {
      // Unknown keys are errors, so a misspelt field is reported instead of silently keeping its
      // default.
      return Fail(err, "/" + key, "unknown mesh field " + Describe(key) +
                                      " (kind, size, radius, height, segments, rings, stretch, "
                                      "positions, indices)");
    }
    // The inner path is appended to the key, so an error inside a list can point at the element.
    if (!ok) return Fail(err, "/" + key + sub.path, sub.message);
    if (!problem.empty()) return Fail(err, "/" + key, problem);
  }
  // Checked after the loop because the general minimum is 1 ring and this stricter one applies to
  // spheres alone.
  if (spec.kind == MeshKind::Sphere && spec.rings < 2)
    return Fail(err, "/rings", "a sphere needs at least 2 rings");
  // Other kinds may carry positions and indices too, but Build does not use them.
  if (spec.kind == MeshKind::Custom) {
    // Tested separately because an empty list would pass the multiple-of-three test.
    if (spec.indices.empty()) return Fail(err, "/indices", "the mesh has no triangles");
    if (spec.indices.size() % 3 != 0)
      return Fail(err, "/indices", "expected three indices per triangle, got " +
                                       std::to_string(spec.indices.size()) + " indices");
    // With 4 positions the highest valid index is 3. An empty position list fails here at the
    // first index.
    for (std::size_t i = 0; i < spec.indices.size(); ++i)
      if (spec.indices[i] >= spec.positions.size())
        return Fail(err, "/indices/" + std::to_string(i),
                    "index " + std::to_string(spec.indices[i]) + " is past the " +
                        std::to_string(spec.positions.size()) + " positions");
  }
  out = std::move(spec);
  return true;
}
