/*
 * Draws a frame in two steps over one world: the scene painter clears the target and draws the 3D
 * part, then the UI painter draws over it. Init builds both painters in locals and hands them to
 * the members only once everything has succeeded, so a failed Init changes neither. Until then
 * drawing skips the missing painters and the counters read zero.
 */
#include "render/GlRenderer.h"

#include "core/World.h"
#include "core/camera/Camera.h"
#include "render/FontAtlas.h"
#include "render/GlApi.h"
#include "render/ScenePainter.h"
#include "render/SpriteCache.h"
#include "render/UiPainter.h"

// Defined here because unique_ptr needs the complete painter types to destroy them, and the header
// only declares them.
GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(const RenderConfig& config, std::string& error) {
  FontAtlas font;
  if (!font.Load(config.fontPath.empty() ? FontAtlas::kDefaultPath : config.fontPath, error)) return false;
  // The sprites rasterise on worker threads while the shaders compile.
  SpriteCache sprites;
  if (!sprites.Load(config.dataDir, error)) return false;
  const gl::Dialect dialect = gl::CurrentDialect();
  auto scene = std::make_unique<ScenePainter>();
  if (!scene->Init(dialect, error)) return false;
  // Moving a SpriteCache waits for its workers, so the scene's shaders are compiled before this
  // line to overlap with the rasterising.
  auto ui = std::make_unique<UiPainter>(std::move(font), std::move(sprites));
  if (!ui->Init(dialect, error)) return false;
  scene_ = std::move(scene);
  ui_ = std::move(ui);
  return true;
}

void GlRenderer::Draw(World& world, int width, int height) {
  glViewport(0, 0, width, height);
  if (scene_) scene_->Draw(world, width, height);
  if (ui_) ui_->Draw(world, width, height);
}

void GlRenderer::DrawIn(World& world, int x, int y, int width, int height, int framebufferWidth,
                        int framebufferHeight, Color bars) {
  if (x == 0 && y == 0 && width == framebufferWidth && height == framebufferHeight) {
    Draw(world, width, height);
    return;
  }
  // glClear ignores the viewport but obeys the scissor and the depth mask, so the bars are cleared
  // before the scissor goes on.
  glViewport(0, 0, framebufferWidth, framebufferHeight);
  glClearColor(bars.r, bars.g, bars.b, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The painters clear what they draw into; the scissor keeps that to the game's area.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
  glViewport(x, y, width, height);
  if (scene_) scene_->Draw(world, width, height);
  if (ui_) ui_->Draw(world, width, height);
  // Left on, the scissor would clip the next frame's bar clear.
  glDisable(GL_SCISSOR_TEST);
}

std::vector<std::uint8_t> GlRenderer::ReadPixels(int width, int height) {
  // Widened before multiplying, so the product is not computed in int; 1920 × 1080 needs 8,294,400
  // bytes.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::uint64_t GlRenderer::MeshUploads() const { return scene_ ? scene_->Uploads() : 0; }

DrawFigures GlRenderer::LastFrame() const {
  DrawFigures figures;
  if (scene_) figures += scene_->LastFrame();
  if (ui_) figures += ui_->LastFrame();
  return figures;
}

void GlRenderer::Finish() { glFinish(); }

std::string GlRenderer::ContextDescription() {
  // glGetString returns null on failure, which is shown as "?".
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string("OpenGL ") + (version ? version : "?") + " (" + (renderer ? renderer : "?") + ")";
}
