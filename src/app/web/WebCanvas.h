#pragma once
#include <iosfwd>

class World;

/// The page's `#canvas` with a WebGL2 context: its drawing buffer follows the element's size on
/// the page times the device pixel ratio, so the game draws at the screen's own resolution.
class WebCanvas {
 public:
  /// CSS selector of the element.
  static constexpr const char* kSelector = "#canvas";

  WebCanvas() = default;
  ~WebCanvas();
  WebCanvas(const WebCanvas&) = delete;
  WebCanvas& operator=(const WebCanvas&) = delete;

  /// Creates the WebGL2 context and makes it current. False after one line on `err` when the
  /// browser has no WebGL2.
  bool Open(std::ostream& err);
  /// Resizes the drawing buffer to the element's current size (call once per frame).
  void Fit();
  /// Drawing buffer size in pixels.
  int Width() const { return width_; }
  int Height() const { return height_; }
  /// Screen pixels per CSS pixel.
  double PixelRatio() const { return ratio_; }

  /// Draws one frame of `world`.
  void Draw(World& world);

 private:
  int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
  int width_ = 0;
  int height_ = 0;
  double ratio_ = 1.0;
};
