#pragma once
#include <string>

#include "core/ui/GraphicView.h"

/// Horizontal placement of a label's text inside its rectangle.
enum class TextAlign { Left = 0, Center = 1, Right = 2 };

/// A UI element showing one text in its colour. The text is UTF-8; "\n" starts a new line.
class TextLabel : public GraphicView {
 public:
  /// The text shown.
  const std::string& Text() const { return text; }
  void SetText(std::string t) { text = std::move(t); }

  /// Glyph height in canvas pixels (default 36; never below 1 when drawn).
  float FontSize() const { return fontSize; }
  void SetFontSize(float px) { fontSize = px; }
  /// Horizontal alignment (default centred); text is always centred vertically.
  TextAlign Alignment() const { return alignment; }
  void SetAlignment(TextAlign a) { alignment = a; }

  /// Scene-data fields: "text", "fontSize", "alignment" plus the graphic's "color",
  /// "raycastTarget".
  static void Describe(TypeBuilder<TextLabel>& b);

 private:
  std::string text;
  float fontSize = 36.0f;
  TextAlign alignment = TextAlign::Center;
};
