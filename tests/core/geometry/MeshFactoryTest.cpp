/*
 * Checks generated meshes by measuring them instead of comparing stored vertex data. Volume
 * integrates the index list, so a single number shows both that a shape has the right size and
 * that its triangles wind outward. The closed check is then tried on broken copies of a good
 * sphere, so that its positive answers elsewhere carry some weight.
 */
#include <gtest/gtest.h>

#include "core/geometry/MeshFactory.h"

namespace {
// Adds the signed volumes of the tetrahedra that join each triangle to the origin. Triangles wound
// counter-clockwise seen from outside add up to a positive total; a mesh turned inside out gives
// the same size with a minus sign, so comparing with a positive volume also tests the winding.
double Volume(const Mesh& m) {
  double v = 0;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const glm::dvec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                     c = m.positions[m.indices[i + 2]];
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}
}  // namespace

TEST(MeshFactoryTest, RollerBodyIsAClosedOutwardMeshOfAboutTwoThousandTriangles) {
  const Mesh m = mesh_factory::Roller(0.5f, 2.0f);
  EXPECT_TRUE(mesh_factory::IsClosed(m));
  EXPECT_GE(m.TriangleCount(), 1800u);
  EXPECT_LE(m.TriangleCount(), 2200u);
  EXPECT_EQ(m.normals.size(), m.positions.size());
  EXPECT_EQ(m.uvs.size(), m.positions.size());
  // Close to a cylinder of the same size (a little less: the rims are rounded), facing out.
  const double cylinder = 3.14159265 * 0.25 * 2.0;
  // The cylinder holds about 1.571, so the roller must lie between about 1.492 and that.
  EXPECT_GT(Volume(m), 0.95 * cylinder);
  EXPECT_LT(Volume(m), cylinder);
  for (const Vec3& p : m.positions) {
    EXPECT_LE(std::abs(p.x), 1.0f + 1e-5f);
    EXPECT_LE(glm::length(Vec2(p.y, p.z)), 0.5f + 1e-5f);
  }
}

TEST(MeshFactoryTest, PrimitivesFaceOutwardWithTheirVolume) {
  struct Case {
    const char* name;
    Mesh mesh;
    // A capsule's height includes its caps: radius 0.5 and height 2 leave a straight part 1 long
    // plus a ball of 4.18879 / 8.
    double volume;
    // A fraction of the volume, not an absolute error: 0.02 lets the sphere be off by about 0.084.
    double tolerance;
    bool closedByIndex;
  } cases[] = {
      {"box", mesh_factory::Box({1, 2, 3}), 6.0, 1e-5, false},
      {"cylinder", mesh_factory::Cylinder(0.5f, 2, 64), 3.14159265 * 0.25 * 2, 0.01, false},
      {"sphere", mesh_factory::Sphere(1, 48, 24), 4.18879, 0.02, true},
      {"capsule", mesh_factory::Capsule(0.5f, 2, 48, 12), 3.14159265 * 0.25 * 1 + 4.18879 / 8, 0.02, true},
      {"coarse ball capsule", mesh_factory::Capsule(0.5f, 0.5f, 16, 4), 4.18879 / 8, 0.08, true},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Volume(c.mesh), c.volume, c.volume * c.tolerance) << c.name;
    // The box and the cylinder are expected to fail this check although their volumes are right,
    // so a false result alone does not prove a hole.
    EXPECT_EQ(mesh_factory::IsClosed(c.mesh), c.closedByIndex) << c.name;
    EXPECT_EQ(c.mesh.normals.size(), c.mesh.positions.size()) << c.name;
    for (std::size_t i = 0; i < c.mesh.positions.size(); ++i)  // normals point away from the centre
      EXPECT_GE(glm::dot(c.mesh.normals[i], c.mesh.positions[i]), 0.0f) << c.name << " vertex " << i;
  }
}

TEST(MeshFactoryTest, ClosedCheckRejectsOpenAndMisorientedMeshes) {
  Mesh m = mesh_factory::Sphere(1, 8, 4);
  ASSERT_TRUE(mesh_factory::IsClosed(m));
  Mesh open = m;
  // Dropping the last triangle leaves its three edges with a neighbour on one side only.
  open.indices.resize(open.indices.size() - 3);
  EXPECT_FALSE(mesh_factory::IsClosed(open));
  Mesh flipped = m;
  // Swapping two corners keeps the same edges but reverses the first triangle, so this fails on
  // direction alone.
  std::swap(flipped.indices[1], flipped.indices[2]);
  EXPECT_FALSE(mesh_factory::IsClosed(flipped));
  EXPECT_FALSE(mesh_factory::IsClosed(Mesh{}));
}
