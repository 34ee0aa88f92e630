#pragma once
// Random cuts of a table of closed meshes, and what went wrong with them: refused cuts, parts
// that are not closed (exact positions), cap triangles facing into their part, and the volume
// the two parts lose or gain. Shared by the slicer's tests and its benchmark.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry/MeshFactory.h"
#include "core/slicing/MeshSlicer.h"
#include "core/slicing/MeshTopology.h"
#include "core/slicing/TestMeshes.h"

namespace cut_audit {

struct NamedMesh {
  std::string name;
  Mesh mesh;
};

/// Rollers (the game's body and a finer one, and a part of it after one cut), boxes, spheres,
/// a capsule, a cylinder, tori, a tube, a cup, an L-shaped prism and two boxes in one mesh.
inline std::vector<NamedMesh> Meshes() {
  using namespace test_meshes;
  std::vector<NamedMesh> all = {
      {"roller", mesh_factory::Roller(0.5f, 2.5f)},
      {"fine roller", mesh_factory::Roller(0.5f, 2.5f, 96, 32)},
      {"box 1x2x3", mesh_factory::Box({1, 2, 3})},
      {"unit box", Box()},
      {"sphere", mesh_factory::Sphere(1.0f, 48, 24)},
      {"capsule", mesh_factory::Capsule(0.4f, 2.0f, 24, 8)},
      {"cylinder", mesh_factory::Cylinder(0.5f, 1.5f, 32)},
      {"torus", Torus(1, 0.3f, 24, 12)},
      {"thin torus", Torus(1, 0.1f, 48, 8)},
      {"barrel", Barrel(0.5f, 2, 32, 10)},
      {"tube", Tube()},
      {"cup", Cup()},
      {"L prism", LPrism()},
      {"two boxes", TwoBoxes()},
  };
  MeshCutResult once = MeshSlicer::Cut(all[0].mesh, Plane::FromPointNormal({0.4f, 0, 0}, {1, 0, 0.02f}));
  all.push_back({"roller after a cut", std::move(once.negative)});
  return all;
}

struct Tally {
  long planes = 0, sliced = 0, missed = 0, refused = 0, openParts = 0, invertedTriangles = 0;
  long degenerateInverted = 0;  // facing inward but thinner than float rounding: no area to show
  double worstVolumeError = 0.0;  // |parts - whole| / whole
  std::string firstFault;         // which cut showed the first fault

  void Merge(const Tally& o) {
    planes += o.planes, sliced += o.sliced, missed += o.missed, refused += o.refused;
    openParts += o.openParts, invertedTriangles += o.invertedTriangles, degenerateInverted += o.degenerateInverted;
    worstVolumeError = std::max(worstVolumeError, o.worstVolumeError);
    if (firstFault.empty()) firstFault = o.firstFault;
  }
};

/// Cap triangles (corners in the plane with the cap's normal, which the slicer gives exactly
/// the plane's unit normal) whose normal does not point out of the part. Those whose height
/// over their longest side is under a ten-millionth of the mesh (`tol` / 10: the float
/// rounding of their corners decides which way they face) are counted in `degenerate`.
inline long InvertedCapTriangles(const Mesh& part, const Plane& plane, double side, double tol, long* degenerate = nullptr) {
  const glm::dvec3 pn(plane.normal);
  const double len = glm::length(pn);
  const glm::dvec3 unit = pn / len;
  const Vec3 capNormal(unit * side);
  const double d = static_cast<double>(plane.distance) / len;
  long bad = 0;
  for (std::size_t t = 0; t + 2 < part.indices.size(); t += 3) {
    const std::uint32_t i[3] = {part.indices[t], part.indices[t + 1], part.indices[t + 2]};
    bool cap = !part.normals.empty();
    for (std::uint32_t k : i)
      cap = cap && part.normals[k] == capNormal && std::fabs(glm::dot(unit, glm::dvec3(part.positions[k])) + d) <= 2 * tol;
    if (!cap) continue;
    const glm::dvec3 a(part.positions[i[0]]), b(part.positions[i[1]]), c(part.positions[i[2]]);
    const glm::dvec3 cross = glm::cross(b - a, c - a);
    if (glm::dot(cross, unit * side) > 0.0) continue;
    const double longest = std::max({glm::length(b - a), glm::length(c - b), glm::length(a - c)});
    if (degenerate && !(glm::length(cross) > 0.1 * tol * longest)) ++*degenerate;
    else ++bad;
  }
  return bad;
}

/// Cuts `mesh` by `plane` and counts what is wrong with the result.
inline void Audit(const NamedMesh& m, const Plane& plane, double whole, Tally& tally) {
  ++tally.planes;
  const MeshCutResult r = MeshSlicer::Cut(m.mesh, plane);
  auto fault = [&](const char* what) {
    if (!tally.firstFault.empty()) return;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s: %a %a %a %a", what, plane.normal.x, plane.normal.y, plane.normal.z, plane.distance);
    tally.firstFault = m.name + " " + buf;
  };
  if (r.status == CutStatus::Missed) {
    ++tally.missed;
    return;
  }
  if (!r.Sliced()) {
    ++tally.refused;
    fault(ToString(r.status));
    return;
  }
  ++tally.sliced;
  const double tol = MeshTopology::DefaultTolerance(m.mesh);
  for (const auto& [part, side] : {std::pair<const Mesh*, double>{&r.negative, 1.0}, {&r.positive, -1.0}}) {
    if (!MeshTopology::IsClosed(*part)) {
      ++tally.openParts;
      fault("open part");
    }
    const long inverted = InvertedCapTriangles(*part, plane, side, tol, &tally.degenerateInverted);
    if (inverted) fault("inverted cap triangle");
    tally.invertedTriangles += inverted;
  }
  const double err = std::fabs(MeshTopology::Volume(r.negative) + MeshTopology::Volume(r.positive) - whole) / whole;
  tally.worstVolumeError = std::max(tally.worstVolumeError, err);
}

/// Random planes through a mesh: half through one of its vertices (where rounding bites), the
/// rest through a random point of its bounds; a third of the normals lie near an axis.
class RandomPlanes {
 public:
  RandomPlanes(const Mesh& mesh, std::uint32_t seed) : mesh_(mesh), state_(seed * 0x9E3779B97F4A7C15ull + 1) {
    lo_ = hi_ = mesh.positions[0];
    for (const Vec3& p : mesh.positions) lo_ = glm::min(lo_, p), hi_ = glm::max(hi_, p);
  }
  Plane Next() {
    for (;;) {
      const long i = drawn_++;
      const Vec3 through = i % 2 == 0 ? mesh_.positions[static_cast<std::size_t>(Uniform() * static_cast<float>(mesh_.positions.size())) %
                                                        mesh_.positions.size()]
                                      : lo_ + (hi_ - lo_) * Vec3(Uniform(), Uniform(), Uniform());
      Vec3 normal(Uniform() - 0.5f, Uniform() - 0.5f, Uniform() - 0.5f);
      if (i % 3 == 0) {
        const int axis = static_cast<int>(Uniform() * 3) % 3;
        normal = Vec3(0.0f);
        normal[axis] = 1.0f;
        normal[(axis + 1) % 3] = (Uniform() - 0.5f) * (i % 2 ? 0.1f : 1e-4f);
      }
      if (glm::length(normal) >= 1e-3f) return Plane::FromPointNormal(through, normal);
    }
  }

 private:
  float Uniform() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(state_ >> 40) / static_cast<float>(1u << 24);
  }
  const Mesh& mesh_;
  std::uint64_t state_;
  long drawn_ = 0;
  Vec3 lo_, hi_;
};

/// `count` random cuts of `m` (`RandomPlanes`).
inline Tally RandomCuts(const NamedMesh& m, long count, std::uint32_t seed) {
  Tally tally;
  RandomPlanes planes(m.mesh, seed);
  const double whole = MeshTopology::Volume(m.mesh);
  for (long i = 0; i < count; ++i) Audit(m, planes.Next(), whole, tally);
  return tally;
}

}  // namespace cut_audit
