#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"

template <class T>
class TypeBuilder;

/// A separator in the scene hierarchy: every frame it moves all children of its node to the
/// root of the node's scene, keeping their world poses, so a separator never keeps children.
/// Its colours, alignment and `extend` flag only describe how tools may draw the separator's
/// label; nothing in the game reads them.
class Spliter : public Behaviour {
 public:
  /// Where a label's text sits inside its box.
  enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
  };

  static void Describe(TypeBuilder<Spliter>& b);

  const Color& TextColor() const { return textColor; }
  const Color& BackgroundColor() const { return backgroundColor; }
  TextAnchor TextAlignment() const { return textAlignment; }
  bool Extend() const { return extend; }

 protected:
  void Update() override;

 private:
  Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
  TextAnchor textAlignment = TextAnchor::MiddleCenter;
  bool extend = false;
};
