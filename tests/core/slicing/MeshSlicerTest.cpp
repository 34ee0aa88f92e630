/*
 * Cuts closed meshes by planes and checks that both parts are closed, that their caps face outward
 * and that their volumes add up to the whole. Hand-picked planes come first, through corners,
 * edges and faces, then repeated cuts, planes that miss, refused input and random planes.
 * Throughout, the negative part lies behind the plane and its cap carries the plane's normal,
 * while the positive part's cap carries the opposite one. ExpectSoundPart and the cut_audit
 * helpers hold the checks that several tests share.
 */
#include "core/slicing/MeshSlicer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/slicing/MeshTopology.h"
#include "core/slicing/TestMeshes.h"
#include "core/slicing/CutAudit.h"
#include "core/geometry/MeshFactory.h"

namespace {
using namespace test_meshes;

/// What every sliced part must satisfy: closed, no degenerate triangles, attributes for every
/// vertex, entirely on its own side of the plane.
void ExpectSoundPart(const Mesh& part, const Mesh& source, const Plane& plane, float side, const std::string& what) {
  // side is 1 for the negative part and -1 for the positive one, so that side times the signed
  // distance is at most about zero for both.
  SCOPED_TRACE(what);
  // A fatal failure leaves this helper only, and the calling test goes on with its next check.
  ASSERT_FALSE(part.indices.empty());
  EXPECT_TRUE(MeshTopology::IsClosed(part));
  EXPECT_EQ(part.normals.size(), source.normals.empty() ? 0u : part.positions.size());
  EXPECT_EQ(part.uvs.size(), source.uvs.empty() ? 0u : part.positions.size());
  const double extent = MeshTopology::Extent(source.positions);
  // Tolerances scale with the size of the source mesh, not of the part, so a thin slice is held to
  // the same absolute error as the mesh it came from.
  const double tol = extent * 1e-6;
  for (const Vec3& p : part.positions) EXPECT_LE(side * plane.SignedDistance(p), 2 * tol) << p.x << " " << p.y << " " << p.z;
  int degenerate = 0;
  for (std::size_t t = 0; t < part.indices.size(); t += 3) {
    const glm::dvec3 a(part.positions[part.indices[t]]), b(part.positions[part.indices[t + 1]]),
        c(part.positions[part.indices[t + 2]]);
    const double twiceArea = glm::length(glm::cross(b - a, c - a));
    const double longest = std::max({glm::length(b - a), glm::length(c - b), glm::length(a - c)});
    // Height over the longest side: a sliver thinner than a ten-millionth of the mesh is degenerate.
    if (!(longest > 0.0) || twiceArea / longest < extent * 1e-7) ++degenerate;
  }
  EXPECT_EQ(degenerate, 0);
  for (const Vec3& n : part.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-3f);
}

struct CutCase {
  const char* name;
  Mesh mesh;
  Plane plane;
  double expectedNegativeVolume;  // < 0: not checked
};

TEST(MeshSlicerTest, CutsClosedMeshesIntoTwoClosedPartsThatKeepTheVolume) {
  // About 0.7071, which makes the diagonal normals below unit length.
  const float r2 = std::sqrt(0.5f);
  // Known volumes follow from the shapes. The unit box cut at x = 0.1 keeps 0.1 + 0.5 = 0.6 behind
  // the plane. The plane through three corners takes off a corner pyramid with three unit legs,
  // 1/6 of the box. Reversing the normal on the L prism swaps its parts, 2.0 and 1.0.
  const std::vector<CutCase> cases = {
      {"box, middle", Box(), Plane::FromPointNormal({0.1f, 0, 0}, {1, 0, 0}), 0.6},
      {"box, oblique", Box(), Plane::FromPointNormal({0.05f, 0.1f, -0.1f}, {0.3f, 0.7f, 0.2f}), -1},
      {"box, through three corners", Box(), Plane::FromPointNormal({0.5f, 0.5f, -0.5f}, {1, 1, 1}), 1.0 - 1.0 / 6.0},
      {"box, along two edges", Box(), Plane::FromPointNormal({0, 0, 0}, {r2, -r2, 0}), 0.5},
      {"box, along a face diagonal", Box(), Plane::FromPointNormal({0, 0, 0}, {0, r2, -r2}), 0.5},
      {"barrel 8 segments", Barrel(0.5f, 2, 8, 4), Plane::FromPointNormal({0.3f, 0, 0}, {1, 0, 0}), -1},
      {"barrel 24 segments", Barrel(0.5f, 2, 24, 8), Plane::FromPointNormal({-0.37f, 0, 0}, {1, 0, 0}), -1},
      {"barrel 48 segments, through a ring", Barrel(0.5f, 2, 48, 20), Plane::FromPointNormal({0.5f, 0, 0}, {1, 0, 0}), -1},
      {"barrel 48 segments, tilted", Barrel(0.5f, 2, 48, 20), Plane::FromPointNormal({0.2f, 0.1f, 0}, {1, 0.3f, -0.2f}), -1},
      {"barrel along its axis", Barrel(0.5f, 2, 16, 4), Plane::FromPointNormal({0, 0, 0}, {0, 1, 0}), -1},
      {"torus, ring with a hole", Torus(1, 0.3f, 24, 12), Plane::FromPointNormal({0, 0.05f, 0}, {0, 1, 0}), -1},
      {"torus, two discs", Torus(1, 0.3f, 24, 12), Plane::FromPointNormal({0, 0, 0.1f}, {0, 0, 1}), -1},
      {"two shells", TwoBoxes(), Plane::FromPointNormal({0, 0.2f, 0}, {0, 1, 0.1f}), -1},
      {"face lying in the plane", LPrism(), Plane::FromPointNormal({0, 1, 0}, {0, 1, 0}), 2.0},
      {"face lying in the plane, reversed", LPrism(), Plane::FromPointNormal({0, 1, 0}, {0, -1, 0}), 1.0},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Checked first, since the slicer refuses an open mesh and the failure would then look like
    // the cut's.
    ASSERT_TRUE(MeshTopology::IsClosed(c.mesh)) << "test mesh";
    const MeshCutResult r = MeshSlicer::Cut(c.mesh, c.plane);
    ASSERT_EQ(r.status, CutStatus::Sliced) << ToString(r.status);
    EXPECT_TRUE(MeshTopology::IsClosed(r.negative));
    EXPECT_TRUE(MeshTopology::IsClosed(r.positive));
    // Called without a counter for slivers, so here even a cap triangle too thin to have a
    // reliable direction counts as inverted. The random audit at the end tolerates some of those.
    EXPECT_EQ(cut_audit::InvertedCapTriangles(r.negative, c.plane, 1.0, MeshTopology::DefaultTolerance(c.mesh)), 0);
    EXPECT_EQ(cut_audit::InvertedCapTriangles(r.positive, c.plane, -1.0, MeshTopology::DefaultTolerance(c.mesh)), 0);
    const double whole = MeshTopology::Volume(c.mesh);
    const double neg = MeshTopology::Volume(r.negative), pos = MeshTopology::Volume(r.positive);
    EXPECT_GT(neg, 0.0);
    EXPECT_GT(pos, 0.0);
    // Compared as a ratio, so one tolerance suits small and large meshes.
    EXPECT_NEAR((neg + pos) / whole, 1.0, 1e-5);
    if (c.expectedNegativeVolume >= 0) {
      EXPECT_NEAR(neg, c.expectedNegativeVolume, 1e-5 * whole);
    }
  }
}

TEST(MeshSlicerTest, CapsFaceOutwardWithThePlanesNormal) {
  const Mesh box = Box();
  const MeshCutResult r = MeshSlicer::Cut(box, Plane::FromPointNormal({0, 0.25f, 0}, {0, 1, 0}));
  ASSERT_TRUE(r.Sliced());
  // Collects the vertical normals of the vertices at one height. The box's own top and bottom are
  // at 0.5 and -0.5, so at 0.25 just the cap's vertices qualify; side vertices at that height have
  // horizontal normals.
  auto capNormals = [](const Mesh& m, float y) {
    std::vector<Vec3> out;
    for (std::size_t i = 0; i < m.positions.size(); ++i)
      if (std::fabs(m.positions[i].y - y) < 1e-6f && std::fabs(std::fabs(m.normals[i].y) - 1.0f) < 1e-6f)
        out.push_back(m.normals[i]);
    return out;
  };
  for (const Vec3& n : capNormals(r.negative, 0.25f)) EXPECT_EQ(n, Vec3(0, 1, 0));
  for (const Vec3& n : capNormals(r.positive, 0.25f)) EXPECT_EQ(n, Vec3(0, -1, 0));
  // Without this the loops above would pass on a cut that made no cap at all.
  EXPECT_FALSE(capNormals(r.negative, 0.25f).empty());
  // Side vertices made on a cut edge interpolate the uvs of the edge's ends.
  bool sawMidUv = false;
  for (std::size_t i = 0; i < r.negative.positions.size(); ++i)
    if (r.negative.normals[i] == Vec3(0, 0, 1) && std::fabs(r.negative.positions[i].y - 0.25f) < 1e-6f) {
      // The cut at y = 0.25 is three quarters of the way up a side that runs from -0.5 to 0.5, and
      // the interpolated coordinate is 0.75 to match.
      EXPECT_NEAR(r.negative.uvs[i].y, 0.75f, 1e-5f);
      sawMidUv = true;
    }
  EXPECT_TRUE(sawMidUv);
}

// Each cut takes the part kept from the one before, so caps and new edges have to be good enough
// input for the slicer to accept again.
TEST(MeshSlicerTest, CutsThreeTimesInARow) {
  const Mesh body = Barrel(0.5f, 2.5f, 48, 20);
  const double whole = MeshTopology::Volume(body);
  const Plane planes[3] = {Plane::FromPointNormal({0.8f, 0, 0}, {1, 0, 0}), Plane::FromPointNormal({-0.6f, 0, 0}, {1, 0, 0}),
                           Plane::FromPointNormal({0.1f, 0, 0}, {1, 0.05f, 0})};
  Mesh kept = body;
  double removed = 0.0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const MeshCutResult r = MeshSlicer::Cut(kept, planes[i]);
    ASSERT_TRUE(r.Sliced()) << ToString(r.status);
    // Has to run before kept is overwritten, because the checks compare the part with the mesh it
    // was cut from.
    ExpectSoundPart(r.negative, kept, planes[i], 1.0f, "negative");
    ExpectSoundPart(r.positive, kept, planes[i], -1.0f, "positive");
    // Keep the wider part, as the game does.
    const bool keepNeg = i != 1;
    removed += MeshTopology::Volume(keepNeg ? r.positive : r.negative);
    kept = keepNeg ? r.negative : r.positive;
  }
  // The three pieces removed and the last one kept must make up the original body, so an error in
  // any cut adds to the sum.
  EXPECT_NEAR((removed + MeshTopology::Volume(kept)) / whole, 1.0, 1e-5);
}

// Touching counts as missing: a plane that shares only a face, an edge or a corner with the mesh
// has nothing on one side. Both parts then come back empty, so a caller has to keep using its own
// mesh.
TEST(MeshSlicerTest, PlanesThatMissOrOnlyTouchLeaveTheMeshWhole) {
  const Mesh box = Box();
  const std::vector<std::pair<const char*, Plane>> planes = {
      {"beside it", Plane::FromPointNormal({2, 0, 0}, {1, 0, 0})},
      {"behind it", Plane::FromPointNormal({-2, 0, 0}, {1, 0, 0})},
      {"along a face", Plane::FromPointNormal({0.5f, 0, 0}, {1, 0, 0})},
      {"along an edge", Plane::FromPointNormal({0.5f, 0.5f, 0}, {1, 1, 0})},
      {"at a corner", Plane::FromPointNormal({0.5f, 0.5f, 0.5f}, {1, 1, 1})},
  };
  for (const auto& [name, plane] : planes) {
    const MeshCutResult r = MeshSlicer::Cut(box, plane);
    EXPECT_EQ(r.status, CutStatus::Missed) << name;
    EXPECT_TRUE(r.negative.positions.empty() && r.positive.positions.empty()) << name;
  }
  const Mesh barrel = Barrel(0.5f, 2, 24, 4);
  EXPECT_EQ(MeshSlicer::Cut(barrel, Plane::FromPointNormal({0, 0.5f, 0}, {0, 1, 0})).status, CutStatus::Missed)
      << "tangent to the side";
}

// Each case spoils one thing and expects the status that names it. The middle plane would cut an
// intact box, so the refusals of bad meshes can't be mistaken for a miss.
TEST(MeshSlicerTest, RefusesBadInput) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Plane middle = Plane::FromPointNormal({0, 0, 0}, {1, 0, 0});
  Mesh open = Box();
  // Dropping the last triangle leaves its three edges with one neighbour each.
  open.indices.resize(open.indices.size() - 3);
  Mesh flipped = Box();
  // Swapping two corners reverses the first triangle, so it runs along its edges in the same
  // direction as its neighbours.
  std::swap(flipped.indices[0], flipped.indices[1]);
  Mesh withNan = Box();
  withNan.positions[3].y = nan;
  Mesh withInf = Box();
  withInf.positions[0].x = -inf;
  Mesh badIndex = Box();
  badIndex.indices[4] = 999;
  Mesh badNormals = Box();
  badNormals.normals.pop_back();
  Mesh twoQuads = Box();  // a surface with an edge shared by four triangles
  // Starts at x = 0.5, where the first box ends, so the two have a whole face in common. Each edge
  // around that face then belongs to two triangles of either box.
  const Mesh extra = Box({0.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f});
  // Taken before the vertices are appended: it is the offset that moves the second box's indices
  // to its own vertices.
  const std::uint32_t base = static_cast<std::uint32_t>(twoQuads.positions.size());
  twoQuads.positions.insert(twoQuads.positions.end(), extra.positions.begin(), extra.positions.end());
  twoQuads.normals.insert(twoQuads.normals.end(), extra.normals.begin(), extra.normals.end());
  twoQuads.uvs.insert(twoQuads.uvs.end(), extra.uvs.begin(), extra.uvs.end());
  for (std::uint32_t i : extra.indices) twoQuads.indices.push_back(base + i);
  const struct {
    const char* name;
    // A reference avoids copying the meshes. The temporaries in the rows, such as Mesh{} and
    // Box(), live as long as the array because braces bind them directly to the member.
    const Mesh& mesh;
    Plane plane;
    CutStatus status;
  } cases[] = {
      {"open mesh", open, middle, CutStatus::NotClosed},
      {"one triangle wound the wrong way", flipped, middle, CutStatus::NotClosed},
      {"faces shared by two boxes", twoQuads, middle, CutStatus::NotClosed},
      {"NaN coordinate", withNan, middle, CutStatus::BadCoordinates},
      {"infinite coordinate", withInf, middle, CutStatus::BadCoordinates},
      {"index out of range", badIndex, middle, CutStatus::Malformed},
      {"normals missing", badNormals, middle, CutStatus::Malformed},
      {"no triangles", Mesh{}, middle, CutStatus::Malformed},
      {"zero normal", Box(), Plane{Vec3(0.0f), 0.0f}, CutStatus::BadPlane},
      {"NaN normal", Box(), Plane{Vec3(nan, 0, 0), 0.0f}, CutStatus::BadPlane},
      {"infinite distance", Box(), Plane{Vec3(1, 0, 0), inf}, CutStatus::BadDistance},
      {"NaN distance", Box(), Plane{Vec3(1, 0, 0), nan}, CutStatus::BadDistance},
      {"infinite normal", Box(), Plane{Vec3(inf, 0, 0), 0.0f}, CutStatus::BadPlane},
  };
  for (const auto& c : cases) {
    const MeshCutResult r = MeshSlicer::Cut(c.mesh, c.plane);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << ToString(r.status);
    EXPECT_FALSE(r.Sliced()) << c.name;
  }
}

// A normal whose squared length overflows a float is still a direction.
TEST(MeshSlicerTest, HugeButFiniteNormalsCut) {
  // For example, 1e20 squared is 1e40, beyond the largest float of about 3.4e38, so a plain float
  // length would come out infinite.
  for (const Vec3 n : {Vec3(1e20f, 1e20f, 0), Vec3(3e38f, 0, 0), Vec3(-2e19f, 1e-3f, 5e19f)}) {
    SCOPED_TRACE(n.x);
    // Built directly, so the normal keeps its huge length. With distance 0 the plane passes
    // through the origin whatever that length is.
    const Plane given{n, 0.0f};
    EXPECT_TRUE(given.IsValid());
    EXPECT_EQ(MeshSlicer::Cut(Box(), given).status, CutStatus::Sliced);
    // This way the normal has to be scaled to unit length without overflowing on the way.
    const Plane made = Plane::FromPointNormal(Vec3(0.1f, 0, 0), n);
    EXPECT_NEAR(glm::length(made.normal), 1.0f, 1e-6f);
    EXPECT_EQ(MeshSlicer::Cut(Box(), made).status, CutStatus::Sliced);
  }
}

TEST(MeshSlicerTest, PlaneInAnotherSpaceCutsTheSamePoints) {
  // Points are scaled first, then rotated, then moved. The uneven scale matters: it bends a normal
  // away from the direction that a plain rotation would give, so a conversion that ignores it
  // fails here.
  const Mat4 toWorld = glm::translate(Mat4(1.0f), Vec3(3, 1, -2)) * glm::mat4_cast(glm::angleAxis(0.7f, glm::normalize(Vec3(1, 2, 0)))) *
                       glm::scale(Mat4(1.0f), Vec3(2, 0.5f, 1.5f));
  const Plane world = Plane::FromPointNormal({3.2f, 1.1f, -2}, {1, 0.2f, 0.4f});
  const Plane local = world.InSpace(toWorld);
  EXPECT_NEAR(glm::length(local.normal), 1.0f, 1e-6f);
  for (const Vec3 p : {Vec3(0.1f, 0.2f, 0.3f), Vec3(-1, 2, 0.5f), Vec3(0.4f, -0.3f, 0)}) {
    const Vec3 wp = Vec3(toWorld * Vec4(p, 1.0f));
    const float ws = world.SignedDistance(wp), ls = local.SignedDistance(p);
    // Only the sides are compared, since the scale changes the distances themselves.
    EXPECT_EQ(ws > 0, ls > 0);
  }
  // A point on the world plane lies on the local one.
  const Vec3 onWorld(3.2f, 1.1f, -2);
  const Vec3 back = Vec3(glm::inverse(toWorld) * Vec4(onWorld, 1.0f));
  EXPECT_NEAR(local.SignedDistance(back), 0.0f, 1e-5f);
}
}  // namespace

namespace {
TEST(MeshSlicerTest, RandomPlanesThroughCurvedMeshesGiveSoundParts) {
  // Planes through the mesh's vertices and along its rings are where rounding bites; draw
  // many through and near vertices.
  const std::vector<std::pair<const char*, Mesh>> meshes = {
      {"barrel", Barrel(0.5f, 2, 32, 10)}, {"torus", Torus(1, 0.35f, 20, 10)}, {"L prism", LPrism()}};
  // A fixed seed and unsigned arithmetic that wraps around make the sequence repeat from run to
  // run, so a failing index can be found again.
  std::uint32_t state = 12345;
  auto next = [&]() {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, which gives values from 0 up to but not including 1.
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  };
  for (const auto& [name, mesh] : meshes) {
    const double whole = MeshTopology::Volume(mesh);
    int sliced = 0;
    for (int i = 0; i < 60; ++i) {
      // Even rounds go through a vertex, odd ones through a random point near the origin. The
      // remainder is needed because the product, as a float, can round up to the vertex count
      // itself.
      const Vec3 through = i % 2 == 0 ? mesh.positions[static_cast<std::size_t>(next() * mesh.positions.size()) % mesh.positions.size()]
                                      : Vec3(next() - 0.5f, next() - 0.5f, next() - 0.5f);
      Vec3 normal(next() - 0.5f, next() - 0.5f, next() - 0.5f);
      // Every third round replaces the random normal: i = 0 takes the y axis through a vertex, i =
      // 3 the x axis through a random point.
      if (i % 3 == 0) normal = Vec3(i % 2 ? 1.0f : 0.0f, i % 2 ? 0.0f : 1.0f, 0.0f);  // axis-aligned
      const Plane plane = Plane::FromPointNormal(through, normal);
      const MeshCutResult r = MeshSlicer::Cut(mesh, plane);
      const std::string what = std::string(name) + " #" + std::to_string(i);
      // A miss is a fair answer for a plane that only touches the mesh at its vertex, but a
      // refusal is not.
      ASSERT_TRUE(r.status == CutStatus::Sliced || r.status == CutStatus::Missed) << what << ": " << ToString(r.status);
      if (!r.Sliced()) continue;
      ++sliced;
      ExpectSoundPart(r.negative, mesh, plane, 1.0f, what + " negative");
      ExpectSoundPart(r.positive, mesh, plane, -1.0f, what + " positive");
      EXPECT_NEAR((MeshTopology::Volume(r.negative) + MeshTopology::Volume(r.positive)) / whole, 1.0, 1e-5) << what;
    }
    // More than a third of the 60 planes must really cut, or the checks above would have proved
    // little.
    EXPECT_GT(sliced, 20) << name;
  }
}
}  // namespace

namespace {
// Two cuts that once went wrong: the roller's cap refused (points almost on a line never
// became ears) and the box's caps left three edges open each.
TEST(MeshSlicerTest, CutsThatOnceFailedGiveClosedParts) {
  struct Case {
    const char* name;
    Mesh mesh;
    Plane plane;
    double negativeVolume;  // < 0: not checked
  };
  // The planes are written in hexadecimal to keep the exact bits; rounding them to short decimals
  // could move the cut off the case it reproduces.
  const std::vector<Case> cases = {
      {"roller", mesh_factory::Roller(0.5f, 2.5f), Plane{{0x1.fc2b8cp-1f, -0x1.39c806p-5f, -0x1.daceep-4f}, 0x1.0a091ap-2f}, -1},
      {"box", mesh_factory::Box({1, 2, 3}), Plane{{-0x1.54d482p-1f, -0x1.7a8858p-1f, 0x1.9f11f6p-4f}, -0x1.3962c8p+0f}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeshCutResult r = MeshSlicer::Cut(c.mesh, c.plane);
    ASSERT_EQ(r.status, CutStatus::Sliced) << ToString(r.status);
    EXPECT_TRUE(MeshTopology::IsClosed(r.negative));
    EXPECT_TRUE(MeshTopology::IsClosed(r.positive));
    EXPECT_EQ(cut_audit::InvertedCapTriangles(r.negative, c.plane, 1.0, MeshTopology::DefaultTolerance(c.mesh)), 0);
    EXPECT_EQ(cut_audit::InvertedCapTriangles(r.positive, c.plane, -1.0, MeshTopology::DefaultTolerance(c.mesh)), 0);
    EXPECT_NEAR((MeshTopology::Volume(r.negative) + MeshTopology::Volume(r.positive)) / MeshTopology::Volume(c.mesh), 1.0, 1e-6);
  }
  // The roller's true parts.
  const MeshCutResult r = MeshSlicer::Cut(cases[0].mesh, cases[0].plane);
  const double a = MeshTopology::Volume(r.negative), b = MeshTopology::Volume(r.positive);
  // Compares the smaller part's share of the whole, about 0.395, so it doesn't matter which side
  // of the plane that part is on. Closed parts that add up could still be divided in the wrong
  // place, and this would show it.
  EXPECT_NEAR(std::min(a, b) / (a + b), 0.770 / (0.770 + 1.180), 0.01);
}

// Random cuts of every mesh of the table: none refused, no open part, no cap triangle facing
// into its part (but for a few thinner than float rounding), volumes kept. A few dozen per
// mesh here (it runs under ASan too); the slicer's benchmark runs 100,000 (`BM_RandomCutsAudit`).
TEST(MeshSlicerTest, RandomCutsOfManyShapesAreNeverRefusedOpenOrInverted) {
  cut_audit::Tally all;
  // The same seed serves each mesh. Merging adds up the counts but keeps the worst volume error
  // and the first fault, which names the mesh and gives the plane's exact values for repeating the
  // cut.
  for (const cut_audit::NamedMesh& m : cut_audit::Meshes()) all.Merge(cut_audit::RandomCuts(m, 40, 11));
  // Planes that miss prove nothing about the parts, so over 80 percent must have cut.
  EXPECT_GT(all.sliced, all.planes * 8 / 10);
  EXPECT_EQ(all.refused, 0) << all.firstFault;
  EXPECT_EQ(all.openParts, 0) << all.firstFault;
  EXPECT_EQ(all.invertedTriangles, 0) << all.firstFault;
  // How many such slivers come out depends on the compiler's float code (GCC 12 gives a few in
  // these 640 planes, clang 14 about a dozen); a real fault is counted in invertedTriangles.
  EXPECT_LE(all.degenerateInverted, all.planes / 20);
  // The limit holds for the worst single cut, so one bad volume can't hide in an average.
  EXPECT_LT(all.worstVolumeError, 1e-6);
}
}  // namespace
