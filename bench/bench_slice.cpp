// Cutting the roller's body: the worker's cut of the mesh (about 2,000 triangles) and its
// parts' hull points, the main thread's share of a cut in a running world (request, delivery,
// the physics step after it), next to a frame without a cut; and an audit of 100,000 random
// cuts of the test meshes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/physics/ConvexHullPoints.h"
#include "core/physics/MeshCollider.h"
#include "core/geometry/MeshFactory.h"
#include "core/render/Renderer.h"
#include "core/slicing/MeshSlicer.h"
#include "core/slicing/SliceableBase.h"
#include "core/slicing/CutAudit.h"

namespace {
constexpr float kRadius = 0.5f, kWidth = 2.5f;

void BM_WorkerCutRollerBody(benchmark::State& state) {
  const Mesh body = mesh_factory::Roller(kRadius, kWidth);
  const Plane plane = Plane::FromPointNormal({0.31f, 0, 0}, {1, 0, 0});
  for (auto _ : state) {
    MeshCutResult r = MeshSlicer::Cut(body, plane);
    benchmark::DoNotOptimize(r);
    if (!r.Sliced()) state.SkipWithError("the cut missed");
  }
  state.counters["triangles"] = static_cast<double>(body.TriangleCount());
}
BENCHMARK(BM_WorkerCutRollerBody)->Unit(benchmark::kMicrosecond);

/// The rest of the worker's share for a body with a convex mesh collider: both parts' hull
/// points, which the physics step once made on the main thread.
void BM_WorkerHullsOfTheParts(benchmark::State& state) {
  const MeshCutResult r = MeshSlicer::Cut(mesh_factory::Roller(kRadius, kWidth), Plane::FromPointNormal({0.31f, 0, 0}, {1, 0, 0}));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ConvexHullPoints(r.negative.positions));
    benchmark::DoNotOptimize(ConvexHullPoints(r.positive.positions));
  }
}
BENCHMARK(BM_WorkerHullsOfTheParts)->Unit(benchmark::kMicrosecond);

class Body : public SliceableBase {};

/// A roller body in a world: renderer and convex mesh collider on one node.
SceneNode& MakeBody(World& world) {
  SceneNode& node = world.CreateNode("Body");
  node.AddComponent<Renderer>().SetMesh(std::make_shared<Mesh>(mesh_factory::Roller(kRadius, kWidth)));
  node.AddComponent<MeshCollider>().SetConvex(true);
  node.AddComponent<Body>();
  return node;
}

/// Main-thread time of one cut with the worker already done (its time is measured above):
/// the `Slice` call, the frame that delivers it (copy of the node, new meshes, finish hook)
/// and, with `frames` 2, the next one too, whose physics step rebuilds both parts' colliders:
/// every frame the cut touches. With `hull_on_main` 1 the parts' colliders are handed their
/// meshes without the hull points the worker made, so that step makes them as it once did.
/// Subtract `frames` times `BM_FrameWithoutACut` for the cut's own share.
void BM_MainThreadCut(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const bool hullOnMain = state.range(1) != 0;
  World world;
  for (auto _ : state) {
    state.PauseTiming();
    SceneNode& node = MakeBody(world);
    world.Step(1.0f / 60.0f);
    Body& body = *node.GetComponent<Body>();
    state.ResumeTiming();
    body.Slice(Plane::FromPointNormal({0.31f, 0, 0}, {1, 0, 0}), 7);
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the worker finishes
    state.ResumeTiming();
    world.Step(1.0f / 60.0f);
    if (frames > 1) {
      if (hullOnMain) {
        state.PauseTiming();
        std::vector<MeshCollider*> colliders;
        for (auto& root : world.ActiveScene().Roots()) root->GetComponentsInChildren<MeshCollider>(colliders);
        for (MeshCollider* c : colliders) c->SetMesh(c->SharedMesh());
        state.ResumeTiming();
      }
      world.Step(1.0f / 60.0f);
    }
    state.PauseTiming();
    for (auto& root : world.ActiveScene().Roots()) world.Destroy(*root);
    world.Step(1.0f / 60.0f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MainThreadCut)->ArgNames({"frames", "hull_on_main"})->Args({1, 0})->Args({2, 0})->Args({2, 1})->Unit(benchmark::kMicrosecond);

/// The request alone: `PrepareData`, the copy of the meshes for the worker, the hand-over.
void BM_MainThreadSliceCall(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    state.PauseTiming();
    SceneNode& node = MakeBody(world);
    world.Step(1.0f / 60.0f);
    Body& body = *node.GetComponent<Body>();
    state.ResumeTiming();
    body.Slice(Plane::FromPointNormal({0.31f, 0, 0}, {1, 0, 0}), 7);
    state.PauseTiming();
    world.Step(1.0f / 60.0f);
    for (auto& root : world.ActiveScene().Roots()) world.Destroy(*root);
    world.Step(1.0f / 60.0f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MainThreadSliceCall)->Unit(benchmark::kMicrosecond);

/// 100,000 random cuts over the table of test meshes (rollers, boxes, spheres, a capsule, a
/// cylinder, tori, a tube, a cup, prisms): the counters are the cuts refused, the parts not
/// closed on exact positions, the cap triangles facing into their part, and the worst relative
/// volume error of the two parts against the whole.
void BM_RandomCutsAudit(benchmark::State& state) {
  const std::vector<cut_audit::NamedMesh> meshes = cut_audit::Meshes();
  const long perMesh = 100000 / static_cast<long>(meshes.size()) + 1;
  cut_audit::Tally all;
  for (auto _ : state) {
    all = {};
    for (std::size_t i = 0; i < meshes.size(); ++i) all.Merge(cut_audit::RandomCuts(meshes[i], perMesh, static_cast<std::uint32_t>(i + 1)));
  }
  state.counters["planes"] = static_cast<double>(all.planes);
  state.counters["sliced"] = static_cast<double>(all.sliced);
  state.counters["refused"] = static_cast<double>(all.refused);
  state.counters["open_parts"] = static_cast<double>(all.openParts);
  state.counters["inverted_triangles"] = static_cast<double>(all.invertedTriangles);
  state.counters["degenerate_inverted"] = static_cast<double>(all.degenerateInverted);
  state.counters["worst_volume_error"] = all.worstVolumeError;
  if (!all.firstFault.empty()) state.SetLabel(all.firstFault);
}
BENCHMARK(BM_RandomCutsAudit)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FrameWithoutACut(benchmark::State& state) {
  World world;
  MakeBody(world);
  world.Step(1.0f / 60.0f);
  for (auto _ : state) world.Step(1.0f / 60.0f);
}
BENCHMARK(BM_FrameWithoutACut)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
