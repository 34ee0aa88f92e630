#pragma once
#include "core/ui/GraphicView.h"
#include "core/ui/Sprite.h"

/// How an image covers its rectangle.
enum class ImageType {
  Simple = 0,  ///< the whole picture stretched over the rectangle
  Filled = 1,  ///< only the part given by the fill amount, from the fill origin
};

/// Direction in which a filled image grows.
enum class FillMethod {
  Horizontal = 0,  ///< from the left edge to the right
  Vertical = 1,    ///< from the bottom edge up
};

/// A UI element showing a picture tinted by its colour (or a plain quad without a picture).
class ImageView : public GraphicView {
 public:
  /// The picture; empty for none.
  const Sprite& GetSprite() const { return sprite; }
  void SetSprite(Sprite s) { sprite = std::move(s); }

  /// Visible part of a filled image, 0..1 (values outside, also from scene data, read clamped).
  float FillAmount() const;
  void SetFillAmount(float amount);

  /// Simple or filled (default simple), and the direction a filled image grows in.
  ImageType Type() const { return type; }
  void SetType(ImageType t) { type = t; }
  FillMethod GetFillMethod() const { return fillMethod; }
  void SetFillMethod(FillMethod m) { fillMethod = m; }

  /// Scene-data fields: "sprite", "imageType", "fillMethod", "fillAmount" plus "color",
  /// "raycastTarget".
  static void Describe(TypeBuilder<ImageView>& b);

 private:
  Sprite sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1.0f;
};
