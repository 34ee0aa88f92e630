#pragma once
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/ui/RectNode.h"
#include "render/DrawFigures.h"
#include "render/FontAtlas.h"
#include "render/ShaderProgram.h"
#include "render/SpriteCache.h"
#include "render/Texture.h"

class Canvas;
class DebugLog;
class ImageView;
class SceneNode;
class TextInput;
class TextLabel;
class World;

/// Draws the screen-space UI of a world on top of the scene: every canvas in scene order, its
/// active nodes depth first (later on top), images (sprite, colour, fill amount), text labels,
/// the text of text inputs, button tints, all multiplied by their fade groups' alpha. Owns its
/// GL objects; needs a current context for its whole life.
class UiPainter {
 public:
  UiPainter(FontAtlas font, SpriteCache sprites) : font_(std::move(font)), sprites_(std::move(sprites)) {}
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  /// Compiles the shader and uploads the font atlas. False with `error` set to one line.
  bool Init(gl::Dialect dialect, std::string& error);

  /// Draws every canvas of `world` over a `width` × `height` pixel target.
  void Draw(World& world, int width, int height);

  const FontAtlas& Font() const { return font_; }
  /// What the last `Draw` sent to the GL.
  const DrawFigures& LastFrame() const { return lastFrame_; }

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  struct Batch {
    const Texture* texture;
    int mode;  // 0: picture × colour, 1: font coverage × colour
    std::size_t first;
    std::size_t count;
  };
  struct Visit {
    DebugLog* log;
    const TextInput* focused;     // text input with the focus (shows a caret)
  };

  void Walk(const Visit& visit, const SceneNode& node, const Mat4* canvasToScreen, float alpha);
  void DrawImage(const Visit& visit, const ImageView& image, const Mat4& toScreen, float alpha);
  void DrawLabel(const TextLabel& label, const Mat4& toScreen, float alpha);
  void DrawInput(const TextInput& input, const Mat4& toScreen, float alpha, bool focused);
  void DrawText(const std::string& text, float size, int align, Vec2 rectMin, Vec2 rectMax, const Mat4& toScreen,
                Color color);
  void NineSlice(const Texture* texture, const Mat4& toScreen, Rect r, float border, Color color);
  void Quad(const Texture* texture, int mode, const Mat4& toScreen, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax,
            Color color);
  void Flush(int width, int height);

  FontAtlas font_;
  SpriteCache sprites_;
  ShaderProgram program_;
  Texture white_;
  Texture fontTexture_;
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  std::size_t vboCapacity_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::vector<FontAtlas::Quad> glyphs_;
  DrawFigures lastFrame_;
};
