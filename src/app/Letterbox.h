#pragma once
#include "core/Math.h"

/// Where the portrait game sits in a window of any shape, the way the browser page lays out its
/// canvas: the whole drawable when it is as narrow as the design's aspect or narrower (a phone),
/// else a centred column of the design's aspect over the full height, with bars left and right.
class Letterbox {
 public:
  /// A rectangle of drawable pixels, origin bottom-left (GL's viewport convention).
  struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Area&) const = default;
  };

  /// The game's area in a drawable of `width` × `height` pixels.
  static Area Fit(int width, int height);

  /// A point of the window (window units, origin top-left, as SDL reports the mouse) in the
  /// pixels of `area` (origin bottom-left, y up): the window is `windowWidth` × `windowHeight`
  /// units over a drawable of `drawableWidth` × `drawableHeight` pixels (more on high-density
  /// displays). Points in the bars fall outside [0, width) × [0, height).
  static Vec2 ToArea(int x, int y, int windowWidth, int windowHeight, int drawableWidth, int drawableHeight,
                     const Area& area);
};
