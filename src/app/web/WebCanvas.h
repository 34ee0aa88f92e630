#pragma once
#include <iosfwd>
#include <memory>
#include <string>

class GlRenderer;
struct RenderConfig;
class World;

/// The page's `#canvas` with a WebGL2 context: its drawing buffer follows the element's size on
/// the page times the device pixel ratio, so the game draws at the screen's own resolution.
class WebCanvas {
 public:
  /// CSS selector of the element.
  static constexpr const char* kSelector = "#canvas";

  WebCanvas();
  ~WebCanvas();
  WebCanvas(const WebCanvas&) = delete;
  WebCanvas& operator=(const WebCanvas&) = delete;

  /// Creates the WebGL2 context, makes it current and sets up the renderer. False after one
  /// line on `err` when the browser has no WebGL2 or the renderer cannot start.
  bool Open(const RenderConfig& config, std::ostream& err);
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
  std::unique_ptr<GlRenderer> renderer_;  // destroyed before the context
  int context_ = 0;                       // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
  int width_ = 0;
  int height_ = 0;
  double ratio_ = 1.0;
};
