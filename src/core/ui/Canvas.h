#pragma once
#include "core/Component.h"
#include "core/Math.h"

template <class T>
class TypeBuilder;

/// Root of a screen-space UI. Its node's local origin is the canvas's bottom-left corner and one
/// local unit is one canvas pixel; keep the canvas node at the world origin, unrotated and
/// unscaled, so that world positions of UI nodes read as canvas pixels. The canvas is the design
/// resolution (720 × 1280 by default) stretched to the screen's shape: with `matchWidthOrHeight`
/// 0 its width stays the design width, with 1 its height stays the design height.
class Canvas : public Component {
 public:
  /// Design resolution in canvas pixels.
  Vec2 ReferenceResolution() const { return referenceResolution; }
  void SetReferenceResolution(Vec2 r);
  /// 0 keeps the design width, 1 the design height, values between blend (log scale).
  float MatchWidthOrHeight() const { return matchWidthOrHeight; }
  void SetMatchWidthOrHeight(float t);

  /// Current size of the canvas in canvas pixels (the reference resolution until a screen size
  /// is given).
  Vec2 Size() const;
  /// Screen pixels per canvas pixel.
  float ScaleFactor() const;
  /// Fits the canvas to a screen of this many pixels; child layouts keep their anchored
  /// positions. Called by the app when the window opens or changes size.
  void SetScreenSize(Vec2 screenPixels);
  /// Screen pixels (origin bottom-left) to canvas pixels, and back.
  Vec2 ScreenToCanvas(Vec2 screen) const { return screen / ScaleFactor(); }
  Vec2 CanvasToScreen(Vec2 canvas) const { return canvas * ScaleFactor(); }

  /// Scene-data fields: "referenceResolution", "matchWidthOrHeight".
  static void Describe(TypeBuilder<Canvas>& b);

  /// The design resolution used when no canvas is given (720 × 1280).
  static constexpr Vec2 kDesignResolution{720.0f, 1280.0f};

 private:
  template <class F>
  void ChangeKeepingLayout(F&& change);
  Vec2 referenceResolution = kDesignResolution;
  float matchWidthOrHeight = 0.0f;
  Vec2 screen_{0.0f};  // (0, 0): no screen given yet, the canvas is the reference resolution
};
