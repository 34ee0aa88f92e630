/*
 * Walks the node trees of all scenes on each call and hands the drawable size to the canvases and
 * cameras that have not had it yet, then gives the world its scale and size. `applied_` carries
 * the ids already served from one call to the next.
 */
#include "app/ScreenSync.h"

#include <vector>

#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/camera/Camera.h"
#include "core/ui/Canvas.h"

void ScreenSync::Apply(World& world, int pixelWidth, int pixelHeight) {
  if (pixelWidth <= 0 || pixelHeight <= 0) return;  // minimised
  if (pixelWidth != width_ || pixelHeight != height_) {
    width_ = pixelWidth;
    height_ = pixelHeight;
    // A new size makes the earlier settings stale, so everything is set again during this same
    // walk.
    applied_.clear();
  }
  const Vec2 screen(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight));
  float scale = screen.x / Canvas::kDesignResolution.x;
  bool scaleFromCanvas = false;

  std::vector<SceneNode*> stack;
  for (const auto& scene : world.AllScenes())
    for (const auto& root : scene->Roots()) stack.push_back(root.get());
  while (!stack.empty()) {
    SceneNode* node = stack.back();
    stack.pop_back();
    for (const auto& component : node->Components()) {
      if (auto* canvas = dynamic_cast<Canvas*>(component.get())) {
        if (applied_.insert(canvas->InstanceId()).second) canvas->SetScreenSize(screen);
        // The first canvas met decides the scale, read after its size was set. Without a canvas
        // the width ratio stands: 1080 pixels over 720 gives 1.5.
        if (!scaleFromCanvas) {
          scale = canvas->ScaleFactor();
          scaleFromCanvas = true;
        }
      } else if (auto* camera = dynamic_cast<Camera*>(component.get())) {
        if (applied_.insert(camera->InstanceId()).second) camera->SetPixelSize(pixelWidth, pixelHeight);
      }
    }
    for (const auto& child : node->Children()) stack.push_back(child.get());
  }
  world.SetScreenScale(scale);
  world.SetScreenSize(screen);
}
