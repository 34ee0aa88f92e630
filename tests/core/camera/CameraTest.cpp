/*
 * Checks how a camera maps between world and screen, how its matrices agree with that mapping, and
 * which camera a world treats as the main one. Each test places cameras through MakeCamera and
 * compares conversions with values worked out by hand or with the inverse conversion. Screen
 * points hold pixels in x and y and the depth along the view axis in z. Unless a test sets another
 * size, the expected numbers rest on a 720 × 1280 screen and a vertical field of view of 60
 * degrees.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/camera/Camera.h"
#include "support/WorldFixture.h"

namespace {
// The tolerance applies to each axis by itself, not to the distance between the points.
void ExpectNear(const Vec3& a, const Vec3& b, float tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}
}  // namespace

class CameraTest : public WorldFixture {
 protected:
  // Every call makes a new node, and the order of the calls matters to the test that looks for the
  // main camera.
  Camera& MakeCamera(Vec3 position, Vec3 eulerDeg, const std::string& tag = "MainCamera") {
    SceneNode& n = Node("camera");
    n.SetTag(tag);
    n.SetPosition(position);
    n.SetEulerAngles(eulerDeg);
    return n.AddComponent<Camera>();
  }
};

TEST_F(CameraTest, ScreenWorldRoundTripForPerspectiveAndOrthographic) {
  Camera& cam = MakeCamera({2, 5, -10}, {25, 15, 0});
  const Vec3 screens[] = {
      {360, 640, 0.3f}, {0, 0, 5}, {720, 1280, 12}, {100, 900, 50}, {650, 30, 0.5f}};
  for (bool ortho : {false, true}) {
    cam.SetOrthographic(ortho);
    cam.SetOrthographicSize(7);
    for (const Vec3& s : screens) {
      // Inside this loop the name hides the fixture's world.
      const Vec3 world = cam.ScreenToWorldPoint(s);
      // The tolerance grows with depth to allow for float rounding: about 0.0026 at depth 0.3 and
      // 0.1 at depth 50.
      ExpectNear(cam.WorldToScreenPoint(world), s, 2e-3f * (1 + s.z), ortho ? "ortho" : "persp");
      // The depth is measured along the view axis.
      EXPECT_NEAR(glm::dot(world - cam.Node().Position(), cam.Node().Forward()), s.z,
                  1e-4f * (1 + s.z));
    }
  }
}

TEST_F(CameraTest, ScreenAxesFollowTheNodeAxes) {
  // Unrotated camera: looks along +Z, world +X is to the right of the screen, +Y up.
  Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  // A point straight ahead lands on the middle of the screen, and its depth is its distance along
  // the axis.
  ExpectNear(cam.WorldToScreenPoint({0, 0, 10}), {360, 640, 10}, 1e-3f, "ahead");
  const Vec3 right = cam.WorldToScreenPoint({1, 0, 10});
  const Vec3 up = cam.WorldToScreenPoint({0, 1, 10});
  EXPECT_GT(right.x, 360);
  EXPECT_NEAR(right.y, 640, 1e-3f);
  EXPECT_GT(up.y, 640);
  EXPECT_NEAR(up.x, 360, 1e-3f);
  // Vertical field of view: the top edge of the screen at depth d is d·tan(30°) above the axis.
  EXPECT_NEAR(cam.ScreenToWorldPoint({360, 1280, 10}).y, 10 * std::tan(glm::radians(30.0f)), 1e-4f);
  // The horizontal half extent is the vertical one times the aspect 720 / 1280 = 0.5625: about
  // 5.77 × 0.5625 = 3.25 at depth 10.
  EXPECT_NEAR(cam.ScreenToWorldPoint({720, 640, 10}).x,
              10 * std::tan(glm::radians(30.0f)) * 0.5625f, 1e-4f);
  EXPECT_LT(cam.WorldToScreenPoint({0, 0, -3}).z, 0)
      << "points behind the camera have negative depth";
}

TEST_F(CameraTest, NearPlanePointsOfAPitchedCamera) {
  const float pitch = 30.0f;
  Camera& cam = MakeCamera({0, 8, -6}, {pitch, 0, 0});
  const float n = cam.NearClipPlane();
  const Vec3 centre = cam.ScreenToWorldPoint({360, 640, n});
  ExpectNear(centre, cam.Node().Position() + cam.Node().Forward() * n, 1e-5f, "centre on the axis");

  // Width of the near plane in world units, per screen pixel.
  const float halfHeight = n * std::tan(glm::radians(30.0f));
  const float perPixel = 2 * halfHeight / 1280.0f;  // square pixels: the same horizontally

  const Vec3 right = cam.ScreenToWorldPoint({360 + 100, 640, n});
  EXPECT_NEAR(right.x - centre.x, 100 * perPixel, 1e-5f)
      << "horizontal moves map to world X at full length";
  EXPECT_NEAR(right.y - centre.y, 0, 1e-6f);

  const Vec3 up = cam.ScreenToWorldPoint({360, 640 + 100, n});
  // Pitched by 30 degrees, the camera's up axis has y = cos 30 = 0.87 and z = sin 30 = 0.5, so an
  // upward move on the screen is split between world Y and Z. The right axis is unaffected,
  // because the pitch turns about it.
  const float c = std::cos(glm::radians(pitch));
  EXPECT_NEAR(up.x - centre.x, 0, 1e-6f);
  EXPECT_NEAR(up.y - centre.y, 100 * perPixel * c, 1e-5f)
      << "vertical moves reach world Y shortened by cos(pitch)";
  EXPECT_NEAR(up.z - centre.z, 100 * perPixel * std::sin(glm::radians(pitch)), 1e-5f);
}

TEST_F(CameraTest, MatricesAgreeWithTheConversions) {
  Camera& cam = MakeCamera({1, 3, -4}, {20, -35, 5});
  // A size other than the default, so the matrices and the conversions must both pick up the new
  // aspect.
  cam.SetPixelSize(1080, 2340);
  for (bool ortho : {false, true}) {
    cam.SetOrthographic(ortho);
    const Vec3 world(3, -1, 9);
    const Vec4 clip = cam.ProjectionMatrix() * cam.ViewMatrix() * Vec4(world, 1);
    const Vec3 ndc = Vec3(clip) / clip.w;
    const Vec3 vp = cam.WorldToViewportPoint(world);
    // Clip space runs from -1 to 1 and the viewport from 0 to 1, so a centred 0 becomes 0.5.
    EXPECT_NEAR((ndc.x + 1) / 2, vp.x, 1e-4f) << ortho;
    EXPECT_NEAR((ndc.y + 1) / 2, vp.y, 1e-4f) << ortho;
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
  }
  EXPECT_NEAR(cam.Aspect(), 1080.0f / 2340.0f, 1e-6f) << "pixel size sets the aspect";
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraOnAnActiveMainCameraNode) {
  EXPECT_EQ(Camera::Main(*world), nullptr);
  // Made first, so it would be returned if the tag were ignored.
  Camera& untagged = MakeCamera({}, {}, "Untagged");
  Camera& hidden = MakeCamera({}, {});
  Camera& off = MakeCamera({}, {});
  Camera& main = MakeCamera({}, {});
  hidden.Node().SetActive(false);
  off.SetEnabled(false);
  EXPECT_EQ(Camera::Main(*world), &main);
  // Once enabled again, it wins over the camera found before, because it was made earlier.
  off.SetEnabled(true);
  EXPECT_EQ(Camera::Main(*world), &off);
  (void)untagged;

  World other;  // each world has its own main camera
  EXPECT_EQ(Camera::Main(other), nullptr);
}

// Zero settings would lead to divisions by zero in the projection. The results only have to be
// finite; no particular value is expected.
TEST_F(CameraTest, DegenerateSettingsStayFinite) {
  Camera& cam = MakeCamera({}, {});
  cam.SetFieldOfView(0);
  cam.SetNearClipPlane(0);
  cam.SetPixelSize(0, 0);
  const Vec3 s = cam.WorldToScreenPoint({1, 1, 0});  // on the camera plane
  EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
  cam.SetOrthographic(true);
  cam.SetOrthographicSize(0);
  const Vec3 o = cam.WorldToScreenPoint({1, 1, 2});
  EXPECT_TRUE(std::isfinite(o.x) && std::isfinite(o.y));
  // The diagonal holds the scale factors, which is where a zero size or aspect would show up as
  // infinity or NaN.
  const Mat4 p = cam.ProjectionMatrix();
  EXPECT_TRUE(std::isfinite(p[0][0]) && std::isfinite(p[1][1]) && std::isfinite(p[2][2]));
}
