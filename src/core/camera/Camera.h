#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"

template <class T>
class TypeBuilder;

class World;

/// A camera on a scene node. It looks along the node's forward axis (local +Z) with the node's
/// up (local +Y) up and its right (local +X) to the right of the screen; the node's scale plays
/// no part. Screen points are pixels of the camera's target, origin bottom-left, y up, with z
/// the depth in front of the camera in world units (along its forward axis); viewport points are
/// the same with x, y in 0..1. The app sets the pixel size and aspect from the window.
class Camera : public Behaviour {
 public:
  /// Vertical field of view in degrees (perspective), default 60; kept within 0.00001..179.
  float FieldOfView() const;
  void SetFieldOfView(float degrees) { fieldOfView = degrees; }
  /// Distance of the near and far clipping planes, world units (defaults 0.3 and 1000).
  float NearClipPlane() const { return nearClipPlane; }
  void SetNearClipPlane(float d) { nearClipPlane = d; }
  float FarClipPlane() const { return farClipPlane; }
  void SetFarClipPlane(float d) { farClipPlane = d; }
  /// Orthographic projection instead of perspective (default false).
  bool Orthographic() const { return orthographic; }
  void SetOrthographic(bool on) { orthographic = on; }
  /// Half the view's height in world units when orthographic (default 5).
  float OrthographicSize() const { return orthographicSize; }
  void SetOrthographicSize(float halfHeight) { orthographicSize = halfHeight; }
  /// Width / height of the view (default 720 / 1280).
  float Aspect() const;
  /// Ignores a zero, negative or non-finite aspect (a minimised window) and keeps the last one.
  void SetAspect(float a) {
    if (a > 0 && a < 1e30f) aspect_ = a;
  }
  /// Size of the target in pixels (default 720 × 1280). Also sets the aspect to width / height.
  int PixelWidth() const { return pixelWidth_; }
  int PixelHeight() const { return pixelHeight_; }
  void SetPixelSize(int width, int height);
  /// Colour the view is cleared to.
  Color BackgroundColor() const { return backgroundColor; }
  void SetBackgroundColor(const Color& c) { backgroundColor = c; }

  /// World to eye space in the OpenGL convention (eye looks down −Z, x right, y up). The flip of
  /// the depth axis mirrors handedness, so front faces change winding for the renderer.
  Mat4 ViewMatrix() const;
  /// Eye space to clip space, OpenGL convention (depth −1..1 between the clipping planes).
  Mat4 ProjectionMatrix() const;

  /// Screen point (pixels, z = depth) to world point.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  /// World point to screen point (pixels, z = depth; negative behind the camera).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;

  /// The main camera: the first enabled camera on an active node tagged "MainCamera", in scene
  /// order (the first such node whose cameras are all disabled is passed over); nullptr when
  /// none. Looked up on each call, so callers usually keep it from their first frame.
  static Camera* Main(World& world);

  /// Scene-data fields: "fieldOfView", "nearClipPlane", "farClipPlane", "orthographic",
  /// "orthographicSize", "backgroundColor".
  static void Describe(TypeBuilder<Camera>& b);

 private:
  float Near() const;
  float Far() const;
  float HalfHeightAt(float depth) const;

  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  float aspect_ = 720.0f / 1280.0f;
  int pixelWidth_ = 720;
  int pixelHeight_ = 1280;
};
