#pragma once

class WebCanvas;
class World;

/// Tells the page where a finger would press each of the game's buttons now:
/// `Module.rollrunButtons()` returns {node name: {x, y}}, the centre in CSS pixels of the page,
/// of every button that is shown, interactable, opaque and the topmost element under its
/// centre. The page's tests tap there as a player would; the game does not depend on it. The
/// world and the canvas must outlive the attachment.
class WebButtons {
 public:
  WebButtons() = default;
  ~WebButtons() { Detach(); }
  WebButtons(const WebButtons&) = delete;
  WebButtons& operator=(const WebButtons&) = delete;

  void Attach(World& world, const WebCanvas& canvas);
  void Detach();

 private:
  static void Publish(void* self);

  World* world_ = nullptr;
  const WebCanvas* canvas_ = nullptr;
};
