/*
 * Lets page scripts ask where the pressable buttons are: calling Module.rollrunButtons runs
 * Publish synchronously, which walks the scenes and leaves a name-to-centre list that the script
 * then shifts by the canvas's place in the viewport. The script holds the object's raw address
 * from Attach on, so the object must neither move nor die before Detach.
 */
#include "app/web/WebButtons.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/web/WebCanvas.h"
#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/ui/ButtonView.h"
#include "core/ui/FadeGroup.h"
#include "core/ui/RectNode.h"
#include "core/ui/UIEventSystem.h"

namespace {

EM_JS(void, RegisterButtons, (const char* selector, int publish, void* self), {
  var canvasSelector = UTF8ToString(selector);
  Module['rollrunButtons'] = function () {
    // Emptied first, because Publish returns without setting a list when no world is attached.
    Module['rollrunButtonList'] = {};
    getWasmTableEntry(publish)(self);
    var rect = document.querySelector(canvasSelector).getBoundingClientRect();
    var list = Module['rollrunButtonList'];
    Object.keys(list).forEach(function (name) {
      list[name] = { x: rect.left + list[name].x, y: rect.top + list[name].y };
    });
    return list;
  };
});

EM_JS(void, SetButtonList, (const char* json), { Module['rollrunButtonList'] = JSON.parse(UTF8ToString(json)); });

}  // namespace

void WebButtons::Attach(World& world, const WebCanvas& canvas) {
  world_ = &world;
  canvas_ = &canvas;
  void (*publish)(void*) = &WebButtons::Publish;
  RegisterButtons(WebCanvas::kSelector, static_cast<int>(reinterpret_cast<std::intptr_t>(publish)), this);
}

void WebButtons::Detach() {
  // A repeated Detach must not clear a function that another object has registered since.
  if (!world_) return;
  EM_ASM({ Module['rollrunButtons'] = null; });
  world_ = nullptr;
}

void WebButtons::Publish(void* self) {
  auto& b = *static_cast<WebButtons*>(self);
  if (!b.world_) return;
  World& world = *b.world_;
  const double ratio = b.canvas_->PixelRatio();
  const float scale = world.ScreenScale();
  nlohmann::json list = nlohmann::json::object();
  std::function<void(const SceneNode&)> visit = [&](const SceneNode& node) {
    if (!node.ActiveInHierarchy()) return;
    const ButtonView* button = node.GetComponent<ButtonView>();
    const RectNode* rect = node.GetComponent<RectNode>();
    if (button && rect && button->Interactable() && FadeGroup::InteractableAt(node) &&
        FadeGroup::AlphaAt(node) >= 0.99f) {
      const Vec2 centre = rect->ScreenRect().Center();
      // A button covered at its centre by something else is left out, since a press there would
      // not reach it.
      if (world.GetUI().PressTargetAt(centre) == &node) {
        // Canvas pixels to the drawing buffer's (origin bottom-left) to CSS pixels (origin top-left).
        const Vec2 screen = centre * scale;
        // With a buffer height of 1600 and a ratio of 2, screen.y 400 becomes (1600 - 400) / 2 =
        // 600 from the top. Of buttons sharing a name, the last visited wins.
        list[node.Name()] = {{"x", screen.x / ratio}, {"y", (b.canvas_->Height() - screen.y) / ratio}};
      }
    }
    for (const auto& child : node.Children()) visit(*child);
  };
  for (const auto& scene : world.AllScenes())
    for (const auto& root : scene->Roots()) visit(*root);
  SetButtonList(list.dump().c_str());
}
