/*
 * Turns pointer reports into presses, drags, releases and clicks on UI nodes, and passes typed
 * text to the focused field. A press is hit-tested by Raycast, resolved to a handling ancestor by
 * PressTarget and stored in presses_, so later moves and the release go to that stored node
 * without a new hit test. Handlers may change the scene or press again from inside a call, so
 * state is updated before they run and nodes are held through Ref. Process drives pointer 0 from
 * the frame's input samples.
 */
#include "core/ui/UIEventSystem.h"

#include <algorithm>
#include <utility>

#include "core/Behaviour.h"
#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/input/Input.h"
#include "core/ui/ButtonView.h"
#include "core/ui/FadeGroup.h"
#include "core/ui/GraphicView.h"
#include "core/ui/RectNode.h"
#include "core/ui/TextInput.h"

namespace {

// Components count while enabled; plain components (no enabled flag) always do. The node's
// own activity is checked by the callers.
bool Enabled(const Component& c) {
  if (const Behaviour* b = c.AsBehaviour()) return b->Enabled();
  return true;
}

// A pointer handler hears pointers only once its first frame has run (it may set up there), and
// not once it is marked for destruction.
bool Listening(const Component& c) {
  if (!Enabled(c) || c.IsMarkedForDestruction()) return false;
  const Behaviour* b = c.AsBehaviour();
  return !b || b->FirstFrameDone();
}

// The two widgets are tested before Listening, so a button can be pressed before its first frame
// has run, while other handlers cannot.
bool HandlesPointers(const SceneNode& node) {
  for (auto& c : node.Components()) {
    if (!Enabled(*c)) continue;
    // The engine's own widgets need no set-up: they take presses from the start.
    if (dynamic_cast<ButtonView*>(c.get()) || dynamic_cast<TextInput*>(c.get())) return true;
    if (dynamic_cast<IPointerHandler*>(c.get()) && Listening(*c)) return true;
  }
  return false;
}

// A label inside a button resolves to the button, as the walk starts at the hit node and stops at
// the nearest handling ancestor.
SceneNode* PressTarget(SceneNode* hit) {
  for (SceneNode* n = hit; n; n = n->Parent())
    if (HandlesPointers(*n)) return n;
  return nullptr;
}

}  // namespace

UIEventSystem::UIEventSystem(World& world) : world_(world) {}

std::uint8_t UIEventSystem::KindsOf(const Component& c) const {
  // try_emplace leaves an existing entry alone, so the casts run once per type; a type of no kind
  // stays cached as 0.
  auto [entry, added] = typeKinds_.try_emplace(&typeid(c), 0);
  if (added) {
    std::uint8_t& kinds = entry->second;
    if (dynamic_cast<const IPointerHandler*>(&c)) kinds |= kPointerHandler;
    if (dynamic_cast<const RectNode*>(&c)) kinds |= kRectNode;
    if (dynamic_cast<const GraphicView*>(&c)) kinds |= kGraphicView;
    if (dynamic_cast<const FadeGroup*>(&c)) kinds |= kFadeGroup;
  }
  return entry->second;
}

IPointerHandler* UIEventSystem::AsPointerHandler(Component& c) {
  return (KindsOf(c) & kPointerHandler) ? dynamic_cast<IPointerHandler*>(&c) : nullptr;
}

// The dereferenced cast relies on `kind` being the bit that KindsOf sets for T; a mismatched pair
// would dereference null.
template <class T, class Pred>
bool UIEventSystem::AnyOfKind(const SceneNode& node, std::uint8_t kind, Pred pred) const {
  for (auto& c : node.Components())
    if ((KindsOf(*c) & kind) && pred(*dynamic_cast<const T*>(c.get()))) return true;
  return false;
}

bool UIEventSystem::HitsNode(const SceneNode& node, Vec2 p) const {
  const RectNode* rect = nullptr;
  AnyOfKind<RectNode>(node, kRectNode, [&](const RectNode& r) {
    rect = &r;  // the first one
    return true;
  });
  // Only the first RectNode counts: when it is disabled the node cannot be hit, even if another
  // one follows.
  if (!rect || !rect->Enabled()) return false;
  const bool target = AnyOfKind<GraphicView>(
      node, kGraphicView, [](const GraphicView& g) { return g.RaycastTarget() && Enabled(g); });
  return target && rect->ScreenRect().Contains(p);
}

bool UIEventSystem::GroupBlocksNothing(const SceneNode& node) const {
  return AnyOfKind<FadeGroup>(node, kFadeGroup,
                              [](const FadeGroup& g) { return Enabled(g) && !g.BlocksRaycasts(); });
}

// An inactive node hides its whole subtree. Once a group lets presses through, `blocks` stays
// false for that node and everything below, and a nested group cannot turn it back on.
void UIEventSystem::Visit(SceneNode& node, Vec2 p, bool groupsBlock, SceneNode*& hit) const {
  if (!node.ActiveInHierarchy()) return;
  const bool blocks = groupsBlock && !GroupBlocksNothing(node);
  if (blocks && HitsNode(node, p)) hit = &node;
  for (auto& child : node.Children()) Visit(*child, p, blocks, hit);
}

// Handlers are gathered before any is called: a handler may add, remove or destroy components.
template <class Call>
void UIEventSystem::SendToHandlers(const Ref<SceneNode>& target, Call call) {
  SceneNode* node = target.Get();
  if (!node) return;
  std::vector<std::pair<Ref<Component>, IPointerHandler*>> handlers;
  for (auto& c : node->Components())
    if (IPointerHandler* h = AsPointerHandler(*c)) handlers.emplace_back(c.get(), h);
  // Liveness, listening state and activity are checked again before each call, because an earlier
  // handler in this loop may have changed them.
  for (auto& [ref, handler] : handlers) {
    Component* c = ref.Get();  // `handler` is valid while its component lives
    if (!c || !Listening(*c) || !c->Node().ActiveInHierarchy()) continue;
    c->GetWorld().RunHook(*c, "pointer handler", [&, h = handler] { call(*h); });
  }
}

SceneNode* UIEventSystem::Raycast(Vec2 position) const {
  SceneNode* hit = nullptr;
  for (auto& scene : world_.AllScenes())
    for (auto& root : scene->Roots()) Visit(*root, position, true, hit);
  return hit;
}

SceneNode* UIEventSystem::PressTargetAt(Vec2 position) const { return PressTarget(Raycast(position)); }

UIEventSystem::Press* UIEventSystem::FindPress(int pointerId) {
  for (auto& p : presses_)
    if (p.pointerId == pointerId) return &p;
  return nullptr;
}

SceneNode* UIEventSystem::PressedNode(int pointerId) const {
  for (auto& p : presses_)
    if (p.pointerId == pointerId) return p.target.Get();
  return nullptr;
}

void UIEventSystem::PointerDown(Vec2 position, int pointerId) {
  // Releasing at the last known position can itself click, and its handlers may alter the scene,
  // so the new hit test comes afterwards.
  if (Press* old = FindPress(pointerId)) PointerUp(old->last, pointerId);
  SceneNode* target = PressTarget(Raycast(position));
  // Pressing empty space or a node without a TextInput clears the focus.
  Focus(target ? target->GetComponent<TextInput>() : nullptr);
  // Stored even when the target is null, so the pointer counts as down, and before the handlers
  // run, so PressedNode already answers for it.
  presses_.push_back({pointerId, Ref<SceneNode>(target), position});
  const PointerEvent e{position, Vec2(0.0f), pointerId};
  SendToHandlers(Ref<SceneNode>(target), [&](IPointerHandler& h) { h.OnPointerDown(e); });
}

void UIEventSystem::PointerMove(Vec2 position, int pointerId) {
  Press* press = FindPress(pointerId);
  if (!press || position == press->last) return;
  // The delta is measured from the previous report: going from (10, 10) to (14, 9) gives (4, -1).
  const PointerEvent e{position, position - press->last, pointerId};
  press->last = position;
  const Ref<SceneNode> target = press->target;  // the handler may press again and move `presses_`
  SendToHandlers(target, [&](IPointerHandler& h) { h.OnDrag(e); });
}

void UIEventSystem::PointerUp(Vec2 position, int pointerId) { Release(position, pointerId, false); }

void UIEventSystem::PointerCancel(int pointerId) {
  if (const Press* press = FindPress(pointerId)) Release(press->last, pointerId, true);
}

void UIEventSystem::Release(Vec2 position, int pointerId, bool cancelled) {
  auto it = std::find_if(presses_.begin(), presses_.end(),
                         [&](const Press& p) { return p.pointerId == pointerId; });
  if (it == presses_.end()) return;
  // Copied and erased before any handler runs, since a handler may press the same pointer again
  // and change `presses_`.
  const Press press = *it;
  presses_.erase(it);
  PointerEvent e{position, position - press.last, pointerId};
  e.cancelled = cancelled;
  SendToHandlers(press.target, [&](IPointerHandler& h) { h.OnPointerUp(e); });
  if (cancelled) return;

  SceneNode* node = press.target.Get();
  // The hit test runs after OnPointerUp, so a panel opened over the node by a handler prevents the
  // click, as does sliding off it.
  if (!node || !node->ActiveInHierarchy() || PressTarget(Raycast(position)) != node) return;
  if (!FadeGroup::InteractableAt(*node)) return;
  if (ButtonView* button = node->GetComponent<ButtonView>())
    world_.RunHook(*button, "OnClick", [button] { button->Click(); });
}

void UIEventSystem::Process(const Input& input, float screenPixelsPerCanvasPixel) {
  // A zero or negative scale falls back to 1, which avoids dividing by zero; with 0.5, a sample at
  // x = 540 becomes canvas x = 1080.
  const float scale = screenPixelsPerCanvasPixel > 0 ? screenPixelsPerCanvasPixel : 1.0f;
  for (const Input::PointerSample& s : input.PointerSamples()) {
    const Vec2 p = s.position / scale;
    // Only changes of `down` start or end a press, so a press and release within one frame both
    // arrive, and an up sample without a press is ignored.
    if (s.down && !primaryDown_) {
      primaryDown_ = true;
      PointerDown(p, 0);
    } else if (s.down) {
      PointerMove(p, 0);
    } else if (primaryDown_) {
      primaryDown_ = false;
      if (s.cancelled) {
        PointerCancel(0);
      } else {
        PointerUp(p, 0);
      }
    }
  }
}

TextInput* UIEventSystem::FocusedInput() const { return focused_.Get(); }

void UIEventSystem::Focus(TextInput* input) { focused_ = Ref<TextInput>(input); }

// Checked at each keystroke instead of dropping the focus, so a field that is disabled for a while
// accepts text again once it is enabled.
TextInput* UIEventSystem::EditableFocus() const {
  TextInput* in = focused_.Get();
  if (!in || !in->Interactable() || !in->Enabled() || !in->Node().ActiveInHierarchy())
    return nullptr;
  if (!FadeGroup::InteractableAt(in->Node())) return nullptr;
  return in;
}

void UIEventSystem::TypeText(std::string_view text) {
  if (TextInput* in = EditableFocus()) in->Insert(text);
}

void UIEventSystem::Backspace() {
  if (TextInput* in = EditableFocus()) in->Backspace();
}
