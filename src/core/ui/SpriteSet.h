#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"

/// One filled shape of a sprite. Coordinates are fractions of the sprite's square, (0, 0) the
/// bottom-left corner and (1, 1) the top-right; lengths are in the same unit (the side).
struct SpriteShape {
  enum class Kind {
    Circle,   ///< disc: `a` centre, `radius`
    Ring,     ///< ring: `a` centre, `radius` to the outer edge, `width`
    Arc,      ///< part of a ring with round ends: `a` centre, `radius` to the middle of the
              ///< stroke, `width`, from `startAngle` to `endAngle` (degrees, counter-clockwise
              ///< from +x)
    Rect,     ///< rectangle `a` (min) to `b` (max) with corners rounded by `radius`
    Line,     ///< stroke with round ends from `a` to `b`, `width` wide
    Polygon,  ///< closed polygon through `points` (even-odd fill)
  };
  Kind kind = Kind::Circle;
  Vec2 a{0.5f};
  Vec2 b{0.5f};
  float radius = 0.5f;
  float width = 0.1f;
  float startAngle = 0.0f;
  float endAngle = 360.0f;
  std::vector<Vec2> points;
  /// Colour painted (straight alpha, channels 0..1); the image's own colour multiplies it.
  Color color{1.0f};
  /// Erases what earlier shapes painted instead of painting.
  bool erase = false;

  /// Signed distance from `p` to the shape's edge, negative inside (sprite units).
  float Distance(Vec2 p) const;
};

/// A picture described as shapes painted in order over a transparent square.
struct SpriteDef {
  std::vector<SpriteShape> shapes;
  /// Side of the square the renderer rasterises it at, pixels (16..1024, default 128).
  int size = 128;
  /// Nine-slice border, a fraction 0..0.5 of the side (default 0: the picture is stretched over
  /// the image's rectangle). With a border, the renderer draws the four corners of the picture
  /// as squares of side `border` × the rectangle's smaller side, stretches the edges along their
  /// length and the middle both ways, so rounded corners stay round on wide buttons.
  float border = 0.0f;
};

/// The named pictures of the game (data/sprites.json), described as procedural shapes so that
/// no image files are needed. `ImageView::GetSprite` names one of them; an empty or unknown
/// name draws the image as a plain quad in its colour.
///
/// File format:
///
///   {"sprites": {
///     "coin": {"size": 128, "border": 0, "shapes": [
///       {"shape": "circle", "center": [0.5, 0.5], "radius": 0.48, "color": [0.85, 0.6, 0.1, 1]},
///       {"shape": "ring",   "center": [0.5, 0.5], "radius": 0.38, "width": 0.05},
///       {"shape": "arc",    "center": [0.5, 0.5], "radius": 0.3, "width": 0.06,
///                           "startAngle": -45, "endAngle": 45},
///       {"shape": "rect",   "min": [0.4, 0.2], "max": [0.6, 0.8], "radius": 0.05},
///       {"shape": "line",   "from": [0.2, 0.2], "to": [0.8, 0.8], "width": 0.08},
///       {"shape": "polygon", "points": [[0.5, 0.9], [0.1, 0.1], [0.9, 0.1]]},
///       {"shape": "circle", "center": [0.5, 0.5], "radius": 0.1, "erase": true}
///     ]}
///   }}
///
/// "color" defaults to opaque white, "erase" to false, "size" to 128, "border" to 0, "radius" of
/// a rect to 0;
/// every other listed key of a shape is required and no other key is allowed. Shapes paint over
/// each other in order ("over" blending); an erasing shape removes coverage.
class SpriteSet {
 public:
  /// Reads and checks a sprite file. On a problem returns false and sets `error` to one line
  /// `file: json-path: message`.
  bool Load(const std::string& path, std::string& error);
  /// The same from JSON text; `path` names it in messages.
  bool Parse(const std::string& path, const std::string& text, std::string& error);

  /// The sprite of this name, or nullptr.
  const SpriteDef* Find(std::string_view name) const;
  /// Every sprite by name.
  const std::map<std::string, SpriteDef, std::less<>>& All() const { return sprites_; }

  /// RGBA8 pixels (straight alpha) of `def` at `size` × `size`, rows from the bottom up (the
  /// order OpenGL textures use), edges anti-aliased over about one pixel.
  static std::vector<std::uint8_t> Rasterize(const SpriteDef& def, int size);

 private:
  std::map<std::string, SpriteDef, std::less<>> sprites_;
};
