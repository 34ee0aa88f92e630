/*
 * Computes the game's rectangle inside the drawable and converts window points into it, so drawing
 * and pointer input can share one Area.
 */
#include "app/Letterbox.h"

#include <algorithm>
#include <cmath>

#include "core/ui/Canvas.h"

Letterbox::Area Letterbox::Fit(int width, int height) {
  if (width <= 0 || height <= 0) return {0, 0, std::max(width, 0), std::max(height, 0)};
  const double aspect = static_cast<double>(Canvas::kDesignResolution.x) / Canvas::kDesignResolution.y;
  // With a 720 × 1280 design, a 1200 × 800 drawable gets a column of 800 × 0.5625 = 450 pixels,
  // starting at x = (1200 - 450) / 2 = 375.
  const int column = std::max(1, static_cast<int>(std::lround(height * aspect)));
  if (column >= width) return {0, 0, width, height};
  return {(width - column) / 2, 0, column, height};
}

Vec2 Letterbox::ToArea(int x, int y, int windowWidth, int windowHeight, int drawableWidth, int drawableHeight,
                       const Area& area) {
  const float sx = windowWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1.0f;
  const float sy = windowHeight > 0 ? static_cast<float>(drawableHeight) / static_cast<float>(windowHeight) : 1.0f;
  const float px = static_cast<float>(x) * sx;
  // Flips y after scaling: window y 0, the top edge, becomes drawableHeight.
  const float py = static_cast<float>(drawableHeight) - static_cast<float>(y) * sy;
  return Vec2(px - static_cast<float>(area.x), py - static_cast<float>(area.y));
}
