#pragma once
#include <iosfwd>
#include <memory>
#include <string>

#include "render/GlRenderer.h"

class World;

/// The page's `#canvas` with a WebGL2 context: its drawing buffer follows the element's size on
/// the page times the device pixel ratio, capped at `PixelRatioCap` (beyond it a phone's GPU
/// spends frames on pixels nobody tells apart), so the game draws near the screen's resolution.
class WebCanvas {
 public:
  /// CSS selector of the element.
  static constexpr const char* kSelector = "#canvas";
  /// Drawing-buffer pixels per CSS pixel at most, unless the page sets
  /// `Module.rollrunPixelRatioCap` (its `?density=` query).
  static constexpr double kDefaultPixelRatioCap = 2.0;

  WebCanvas();
  ~WebCanvas();
  WebCanvas(const WebCanvas&) = delete;
  WebCanvas& operator=(const WebCanvas&) = delete;

  /// Creates the WebGL2 context, makes it current and sets up the renderer. False after one
  /// line on `err` when the browser has no WebGL2 or the renderer cannot start.
  bool Open(const RenderConfig& config, std::ostream& err);
  /// After the browser restored a lost context: a new context on the same element and a new
  /// renderer, which uploads every GL resource again as it draws. False after one line on `err`.
  bool Restore(std::ostream& err);
  /// Resizes the drawing buffer to the element's current size (call once per frame).
  void Fit();
  /// Drawing buffer size in pixels.
  int Width() const { return width_; }
  int Height() const { return height_; }
  /// Drawing-buffer pixels per CSS pixel (the device's ratio within the cap).
  double PixelRatio() const { return ratio_; }

  /// Draws one frame of `world`.
  void Draw(World& world);

 private:
  bool CreateContext(std::ostream& err);
  void DestroyContext();

  RenderConfig config_;
  std::unique_ptr<GlRenderer> renderer_;  // destroyed before the context
  int context_ = 0;                       // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
  int width_ = 0;
  int height_ = 0;
  double ratio_ = 1.0;
  double cap_ = kDefaultPixelRatioCap;
};
