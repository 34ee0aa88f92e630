// The slicer next to CGAL's plane clip on the same meshes and planes: time to make both
// closed parts, and the parts' volumes. CGAL is the reference here only; the game never uses
// it. Exits non-zero when a volume differs from CGAL's by more than 1e-6 relative.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/geometry/MeshFactory.h"
#include "core/slicing/MeshSlicer.h"
#include "core/slicing/CutAudit.h"
#include "core/slicing/MeshTopology.h"

namespace {
namespace PMP = CGAL::Polygon_mesh_processing;
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;

struct Case {
  std::string name;
  Mesh mesh;
  Plane plane;
};

std::vector<Case> Cases() {
  return {
      {"roller body, across", mesh_factory::Roller(0.5f, 2.5f), Plane::FromPointNormal({0.31f, 0, 0}, {1, 0, 0})},
      {"roller body, tilted", mesh_factory::Roller(0.5f, 2.5f), Plane::FromPointNormal({-0.2f, 0.05f, 0}, {1, 0.2f, 0.1f})},
      {"roller body, 96 segments", mesh_factory::Roller(0.5f, 2.5f, 96, 32), Plane::FromPointNormal({0.6f, 0, 0}, {1, 0, 0})},
      {"sphere", mesh_factory::Sphere(1.0f, 48, 24), Plane::FromPointNormal({0.1f, 0.2f, 0}, {0.3f, 1, 0.2f})},
      {"box", mesh_factory::Box({1, 2, 3}), Plane::FromPointNormal({0.1f, 0.2f, 0.3f}, {1, 1, 0.5f})},
  };
}

/// The mesh as a CGAL surface, with vertices at one place welded (seams are split by uvs).
SurfaceMesh ToSurface(const Mesh& m) {
  const std::vector<std::uint32_t> weld = MeshTopology::WeldPositions(m.positions, MeshTopology::DefaultTolerance(m));
  SurfaceMesh sm;
  std::vector<SurfaceMesh::Vertex_index> vs(m.positions.size());
  for (std::size_t i = 0; i < m.positions.size(); ++i)
    if (weld[i] == i) vs[i] = sm.add_vertex(K::Point_3(m.positions[i].x, m.positions[i].y, m.positions[i].z));
  for (std::size_t t = 0; t < m.indices.size(); t += 3)
    sm.add_face(vs[weld[m.indices[t]]], vs[weld[m.indices[t + 1]]], vs[weld[m.indices[t + 2]]]);
  return sm;
}

K::Plane_3 ToCgal(const Plane& p, float side) {
  return K::Plane_3(side * p.normal.x, side * p.normal.y, side * p.normal.z, side * p.distance);
}

/// Both closed parts with CGAL: the clip keeps the side behind the plane, so clip twice.
std::pair<SurfaceMesh, SurfaceMesh> CgalParts(const SurfaceMesh& whole, const Plane& plane) {
  SurfaceMesh neg = whole, pos = whole;
  PMP::clip(neg, ToCgal(plane, 1.0f), CGAL::parameters::clip_volume(true));
  PMP::clip(pos, ToCgal(plane, -1.0f), CGAL::parameters::clip_volume(true));
  return {std::move(neg), std::move(pos)};
}

double MedianMicros(const std::function<void()>& fn, int runs) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto a = std::chrono::steady_clock::now();
    fn();
    t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

/// The side-by-side table; returns false when a volume is off.
bool Compare() {
  bool ok = true;
  std::printf("%-26s %6s %10s %10s %8s %14s %14s\n", "case", "tris", "ours us", "CGAL us", "speedup", "neg vol diff", "pos vol diff");
  for (const Case& c : Cases()) {
    const SurfaceMesh whole = ToSurface(c.mesh);
    const MeshCutResult ours = MeshSlicer::Cut(c.mesh, c.plane);
    const auto [cn, cp] = CgalParts(whole, c.plane);
    const double vn = MeshTopology::Volume(ours.negative), vp = MeshTopology::Volume(ours.positive);
    const double rn = PMP::volume(cn), rp = PMP::volume(cp);
    const double dn = std::fabs(vn - rn) / rn, dp = std::fabs(vp - rp) / rp;
    const double tOurs = MedianMicros([&] { benchmark::DoNotOptimize(MeshSlicer::Cut(c.mesh, c.plane)); }, 200);
    const double tCgal = MedianMicros([&] { benchmark::DoNotOptimize(CgalParts(whole, c.plane)); }, 20);
    std::printf("%-26s %6zu %10.1f %10.1f %7.1fx %14.2e %14.2e\n", c.name.c_str(), c.mesh.TriangleCount(), tOurs, tCgal,
                tCgal / tOurs, dn, dp);
    if (!ours.Sliced() || !(dn <= 1e-6) || !(dp <= 1e-6)) ok = false;
  }
  return ok;
}

/// Random cuts of the test meshes (`cut_audit`) next to CGAL's: the largest difference of a
/// part's volume from CGAL's, relative to the whole; false above 1e-6 or for a refused cut.
bool CompareRandom(int perMesh) {
  bool ok = true;
  std::printf("\nrandom cuts against CGAL, %d per mesh\n%-22s %6s %6s %22s\n", perMesh, "mesh", "sliced", "missed",
              "worst |ours-CGAL|/whole");
  for (const cut_audit::NamedMesh& m : cut_audit::Meshes()) {
    const SurfaceMesh whole = ToSurface(m.mesh);
    const double volume = MeshTopology::Volume(m.mesh);
    cut_audit::RandomPlanes planes(m.mesh, 5);
    int sliced = 0, missed = 0;
    double worst = 0.0;
    for (int i = 0; i < perMesh; ++i) {
      const Plane plane = planes.Next();
      const MeshCutResult ours = MeshSlicer::Cut(m.mesh, plane);
      if (ours.status == CutStatus::Missed) {
        ++missed;
        continue;
      }
      if (!ours.Sliced()) {
        ok = false;
        continue;
      }
      ++sliced;
      const auto [cn, cp] = CgalParts(whole, plane);
      worst = std::max({worst, std::fabs(MeshTopology::Volume(ours.negative) - PMP::volume(cn)) / volume,
                        std::fabs(MeshTopology::Volume(ours.positive) - PMP::volume(cp)) / volume});
    }
    std::printf("%-22s %6d %6d %22.2e\n", m.name.c_str(), sliced, missed, worst);
    if (!(worst <= 1e-6)) ok = false;
  }
  return ok;
}

void BM_Ours(benchmark::State& state, Case c) {
  for (auto _ : state) benchmark::DoNotOptimize(MeshSlicer::Cut(c.mesh, c.plane));
}
void BM_Cgal(benchmark::State& state, Case c) {
  const SurfaceMesh whole = ToSurface(c.mesh);
  for (auto _ : state) benchmark::DoNotOptimize(CgalParts(whole, c.plane));
}
}  // namespace

int main(int argc, char** argv) {
  const bool ok = Compare() & CompareRandom(40);
  for (const Case& c : Cases()) {
    benchmark::RegisterBenchmark(("Ours/" + c.name).c_str(), BM_Ours, c)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Cgal/" + c.name).c_str(), BM_Cgal, c)->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!ok) std::fprintf(stderr, "bench_slice_cgal: a part's volume differs from CGAL's by more than 1e-6\n");
  return ok ? 0 : 1;
}
