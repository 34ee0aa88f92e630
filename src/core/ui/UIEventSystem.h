#pragma once
#include <cstdint>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/ui/PointerEvent.h"

class Component;
class Input;
class SceneNode;
class TextInput;
class World;

/// Routes pointer presses, drags and releases to the UI elements of one world, and typed text
/// to the focused text input. One per world (the world or the app owns it; it holds no globals).
///
/// Hit testing: among the active nodes of every scene (scene order, then depth first; later is on
/// top) the topmost one with a RectNode containing the point and an enabled GraphicView that is a
/// raycast target, not below a FadeGroup that blocks no raycasts. From that element the press
/// goes up the parents to the first node that handles pointers: an enabled IPointerHandler
/// behaviour whose first frame has run (the frame runs first frames before pointer events),
/// ButtonView or TextInput. Nothing is sent to a component marked for destruction. That node receives OnPointerDown, then every OnDrag and
/// the OnPointerUp of the press wherever the pointer goes; when the release is over the same node
/// its ButtonView clicks (if it and every FadeGroup above are interactable).
/// Main thread only; positions are canvas pixels.
class UIEventSystem {
 public:
  explicit UIEventSystem(World& world);

  /// A pointer went down at `position`. A pointer that was still down is released first.
  void PointerDown(Vec2 position, int pointerId = 0);
  /// A pressed pointer moved; sends OnDrag to the pressed node when it actually moved.
  void PointerMove(Vec2 position, int pointerId = 0);
  /// A pressed pointer went up; sends OnPointerUp and maybe clicks. Unknown pointers are ignored.
  void PointerUp(Vec2 position, int pointerId = 0);
  /// A pressed pointer was lost (a cancelled touch): OnPointerUp with `cancelled` set, and no
  /// click. Unknown pointers are ignored.
  void PointerCancel(int pointerId = 0);

  /// Replays the frame's primary-pointer reports of `input` as pointer 0, converting screen
  /// pixels to canvas pixels by dividing by `screenPixelsPerCanvasPixel` (Canvas::ScaleFactor).
  /// Called in the input phase of the frame.
  void Process(const Input& input, float screenPixelsPerCanvasPixel = 1.0f);

  /// Topmost raycast-target element under `position`, or nullptr.
  SceneNode* Raycast(Vec2 position) const;
  /// The node a press at `position` would reach (the hit element or the first parent that
  /// handles pointers), or nullptr. What a finger there would press, for bots and tests.
  SceneNode* PressTargetAt(Vec2 position) const;
  /// Node holding the press of `pointerId`, or nullptr (none, or it was destroyed).
  SceneNode* PressedNode(int pointerId = 0) const;

  /// The text input that has the focus, or nullptr.
  TextInput* FocusedInput() const;
  /// Gives the focus to `input` (nullptr clears it).
  void Focus(TextInput* input);
  /// Typed text for the focused input (ignored when none or not interactable).
  void TypeText(std::string_view text);
  /// Backspace key for the focused input.
  void Backspace();

 private:
  struct Press {
    int pointerId;
    Ref<SceneNode> target;
    Vec2 last;
  };
  Press* FindPress(int pointerId);
  TextInput* EditableFocus() const;
  void Release(Vec2 position, int pointerId, bool cancelled);
  /// Calls `call` with each listening pointer handler of `target`, gathered before any is called.
  template <class Call>
  void SendToHandlers(const Ref<SceneNode>& target, Call call);
  /// `c` as a pointer handler, or nullptr.
  IPointerHandler* AsPointerHandler(Component& c);
  /// Which of the UI's kinds (the k* bits) a component's type is, kept per type: a cast walks
  /// every base of the type, and a type's bases never change.
  enum : std::uint8_t { kPointerHandler = 1, kRectNode = 2, kGraphicView = 4, kFadeGroup = 8 };
  std::uint8_t KindsOf(const Component& c) const;
  /// Whether `pred` holds for a component of `node` whose type is of `kind` (as a T), in
  /// component order, stopping at the first.
  template <class T, class Pred>
  bool AnyOfKind(const SceneNode& node, std::uint8_t kind, Pred pred) const;
  // Hit testing, depth first in drawing order; `hit` ends as the last (topmost) element at p.
  void Visit(SceneNode& node, Vec2 p, bool groupsBlock, SceneNode*& hit) const;
  bool HitsNode(const SceneNode& node, Vec2 p) const;
  bool GroupBlocksNothing(const SceneNode& node) const;

  World& world_;
  std::vector<Press> presses_;
  Ref<TextInput> focused_;
  bool primaryDown_ = false;  // state of pointer 0 as replayed from Input
  mutable std::unordered_map<const std::type_info*, std::uint8_t> typeKinds_;  // for KindsOf
};
