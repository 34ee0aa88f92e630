#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "render/DrawFigures.h"

class ScenePainter;
class UiPainter;
class World;

/// Where the renderer finds its files.
struct RenderConfig {
  /// TrueType font of the UI text (FontAtlas::kDefaultPath when empty).
  std::string fontPath;
  /// Data directory holding the sprite set (sprites.json).
  std::string dataDir;
};

/// Draws a world with OpenGL: the main camera's view of every active renderer, then the UI
/// canvases on top. Create it with the window's GL context current and keep that context
/// current (and alive) until it is destroyed. Game thread only.
class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Loads the font, compiles the shaders and makes the GL objects. False with `error` set to
  /// one line (a missing font names its path; a broken sprite set names its place).
  bool Init(const RenderConfig& config, std::string& error);

  /// Draws one frame of `world` into the current framebuffer of `width` × `height` pixels.
  void Draw(World& world, int width, int height);

  /// Draws one frame of `world` into the `width` × `height` pixels at `x`, `y` (from the
  /// bottom-left) of the current framebuffer of `framebufferWidth` × `framebufferHeight`
  /// pixels, and fills the rest of it with `bars` (a portrait game in a wider window).
  void DrawIn(World& world, int x, int y, int width, int height, int framebufferWidth, int framebufferHeight,
              Color bars);

  /// The current framebuffer's pixels, RGBA8, rows bottom to top.
  static std::vector<std::uint8_t> ReadPixels(int width, int height);

  /// Number of mesh uploads to the GPU so far (a renderer's first draw, and each change).
  std::uint64_t MeshUploads() const;

  /// What the last `Draw` sent to the GL (scene and UI).
  DrawFigures LastFrame() const;

  /// Waits until the GL has finished every command given so far (frame timing).
  static void Finish();

  /// "OpenGL <version> (<renderer>)" of the current context, for logs.
  static std::string ContextDescription();

 private:
  std::unique_ptr<ScenePainter> scene_;
  std::unique_ptr<UiPainter> ui_;
};
