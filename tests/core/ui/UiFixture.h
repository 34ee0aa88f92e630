#pragma once
#include <string>
#include <vector>

#include "core/ui/ButtonView.h"
#include "core/ui/Canvas.h"
#include "core/ui/FadeGroup.h"
#include "core/ui/ImageView.h"
#include "core/ui/PointerEvent.h"
#include "core/ui/RectNode.h"
#include "core/ui/UIEventSystem.h"
#include "support/WorldFixture.h"

/// Records the pointer events it receives as "name.down@x,y" etc.
class PointerRecorder : public Behaviour, public IPointerHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerDown(const PointerEvent& e) override { Note("down", e.position); }
  void OnPointerUp(const PointerEvent& e) override { Note("up", e.position); }
  void OnDrag(const PointerEvent& e) override {
    Note("drag", e.delta);
    drags.push_back(e);
  }
  std::vector<PointerEvent> drags;

 private:
  void Note(const char* what, Vec2 v) {
    if (log)
      log->push_back(Node().Name() + "." + what + "@" + std::to_string(static_cast<int>(v.x)) +
                     "," + std::to_string(static_cast<int>(v.y)));
  }
};

/// A canvas at the world origin and helpers that place elements on it by their canvas rectangle.
class UiFixture : public WorldFixture {
 protected:
  SceneNode& canvasNode = Node("Canvas");
  Canvas& canvas = canvasNode.AddComponent<Canvas>();
  UIEventSystem ui{*world};
  std::vector<std::string> log;

  /// Element whose rectangle is [min, min + size] in canvas pixels (anchored to the parent's
  /// bottom-left corner), with a raycast-target image.
  SceneNode& Element(const std::string& name, Vec2 min, Vec2 size, SceneNode* parent = nullptr) {
    SceneNode& n = Node(name, parent ? parent : &canvasNode);
    auto& r = n.AddComponent<RectNode>();
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({0, 0});
    r.SetPivot({0, 0});
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(min);
    n.AddComponent<ImageView>();
    return n;
  }
  /// Adds a recorder and runs one frame: pointers reach a behaviour once its first frame has run.
  PointerRecorder& Recorder(SceneNode& n) {
    auto& rec = n.AddComponent<PointerRecorder>();
    rec.log = &log;
    Frame();
    return rec;
  }
  void Tap(Vec2 p) {
    ui.PointerDown(p);
    ui.PointerUp(p);
  }
};
