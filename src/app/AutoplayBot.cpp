/*
 * Plays the game through its pointer input, deciding once per input phase what the finger does
 * next. A pending release goes first, then a running steering feed, then a win or lose button,
 * then the shop visit, and last the tap that starts a level. Level events only set or stop state:
 * a loaded level marks a start as pending and a level end stops the steering. Targets are checked
 * against the UI's own press lookup before a tap, so a covered or fading button is waited for.
 */
#include "app/AutoplayBot.h"

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/input/Input.h"
#include "core/ui/ButtonView.h"
#include "core/ui/FadeGroup.h"
#include "core/ui/RectNode.h"
#include "core/ui/UIEventSystem.h"
#include "game/flow/GameC.h"
#include "game/flow/LevelsController.h"
#include "game/input/InputSystem.h"
#include "game/ui/LoseUI.h"
#include "game/ui/MenuUI.h"
#include "game/ui/ShopItem.h"
#include "game/persistence/Looks.h"
#include "game/ui/WinUI.h"

namespace {
// The middle of the design canvas: on the input surface, away from the corner buttons.
constexpr Vec2 kStartTap{360.0f, 640.0f};
}  // namespace

AutoplayBot::AutoplayBot(World& world) : world_(world), steering_(world) {}

void AutoplayBot::SetShopPicks(std::vector<std::pair<std::string, int>> picks) {
  shopPicks_.assign(picks.begin(), picks.end());
}

// Needs the game controller to exist already and returns before subscribing to anything when it
// does not. Without a levels controller the bot still attaches, but no start becomes pending.
bool AutoplayBot::Attach() {
  if (!GameC::Instance) return false;
  GameC::Instance->OnLevelEnd.Subscribe([this](bool) { steering_.Stop(); });
  if (LevelsController* levels = LevelsController::Instance.Get())
    levels->OnLevelLoaded.Subscribe([this] { startPending_ = true; });
  inputHook_ = world_.AddPhaseHook(FramePhase::Input, [this] { OnInputPhase(); });
  return true;
}

// Takes canvas units and scales them to screen pixels for the input. Only the press happens here;
// the next input phase releases at the same stored point, so press and release fall in different
// frames.
void AutoplayBot::Tap(Vec2 canvasPoint) {
  const Vec2 screen = canvasPoint * world_.ScreenScale();
  world_.GetInput().SetPointer(true, screen);
  releaseAt_ = screen;
}

void AutoplayBot::OnInputPhase() {
  if (releaseAt_) {
    world_.GetInput().SetPointer(false, *releaseAt_);
    releaseAt_.reset();
    return;
  }
  // While steering holds the finger, nothing below may tap, as both drive the same pointer.
  if (steering_.Feed()) return;
  if (std::optional<Vec2> button = PressableScreenButton()) {
    Tap(*button);
    return;
  }
  if (startPending_ && ShopStep()) return;
  // A screen still fading out covers the surface for a few frames after a load.
  if (startPending_ && ReachesInputSurface(kStartTap)) {
    startPending_ = false;
    steering_.Start();  // presses the middle of the screen and holds on to steer
    steering_.Feed();
  }
}

// Writes the button's centre in canvas units, ready for Tap. On false the centre may have been
// written already, so callers use it only on true.
bool AutoplayBot::Pressable(const ButtonView* button, Vec2& centre) const {
  if (!button || !button->IsActiveAndEnabled() || !button->Interactable()) return false;
  const SceneNode& node = button->Node();
  if (!FadeGroup::InteractableAt(node) || FadeGroup::AlphaAt(node) < 0.99f) return false;
  const RectNode* rect = node.GetComponent<RectNode>();
  if (!rect) return false;
  centre = rect->ScreenRect().Center();
  // The centre must hit this very node; another element lying over it makes the button count as
  // not pressable.
  return world_.GetUI().PressTargetAt(centre) == &node;
}

std::optional<Vec2> AutoplayBot::PressableScreenButton() const {
  const MenuUI* menu = MenuUI::Instance.Get();
  if (!menu) return std::nullopt;
  Vec2 centre;
  if (const WinUI* win = menu->GetWinUI(); win && Pressable(win->Button(), centre)) return centre;
  if (const LoseUI* lose = menu->GetLoseUI(); lose && Pressable(lose->Button(), centre)) return centre;
  return std::nullopt;
}

bool AutoplayBot::ReachesInputSurface(Vec2 canvasPoint) const {
  const InputSystem* surface = InputSystem::Instance.Get();
  return surface && world_.GetUI().PressTargetAt(canvasPoint) == &surface->Node();
}

namespace {
// A node's ButtonView under `path` below `root`, or nullptr.
ButtonView* ButtonAt(SceneNode& root, const std::string& path) {
  SceneNode* n = root.Find(path);
  return n ? n->GetComponent<ButtonView>() : nullptr;
}

// Depth-first search for the shop item whose kind name and index both match the pick. The first
// match ends the search at that item, even when it has no ButtonView on its node.
ButtonView* LookButton(SceneNode& node, const std::pair<std::string, int>& pick) {
  if (const ShopItem* item = node.GetComponent<ShopItem>();
      item && Looks::KindName(item->Kind()) == pick.first && item->Index() == pick.second)
    return node.GetComponent<ButtonView>();
  for (const auto& child : node.Children())
    if (ButtonView* b = LookButton(*child, pick)) return b;
  return nullptr;
}
}  // namespace

// Advances the shop visit by at most one tap per call and returns true while the level start has
// to wait. The visit runs open, one pick per tap, close; shopVisited_ keeps it going after the
// last pick has left the queue, until the shop is seen closed.
bool AutoplayBot::ShopStep() {
  if (shopPicks_.empty() && !shopVisited_) return false;
  const MenuUI* menu = MenuUI::Instance.Get();
  SceneNode* shop = menu ? menu->Node().Find("Shop") : nullptr;
  if (!shop) {
    shopPicks_.clear();
    return false;
  }
  Vec2 centre;
  if (!shop->ActiveSelf()) {
    if (shopPicks_.empty()) {
      shopVisited_ = false;  // opened, picked, closed: play on
      return false;
    }
    if (Pressable(ButtonAt(menu->Node(), "ShopButton"), centre)) {
      Tap(centre);
      shopVisited_ = true;
    }
    return true;  // wait for the button (the cover may still be fading)
  }
  if (FadeGroup::AlphaAt(*shop) < 0.99f) return true;  // fading in or out
  if (!shopPicks_.empty()) {
    // Copied because pop_front destroys the element. The pick leaves the queue before the press is
    // tried, so a look that cannot be pressed is skipped instead of holding up the run.
    const std::pair<std::string, int> pick = shopPicks_.front();
    shopPicks_.pop_front();
    if (Pressable(LookButton(*shop, pick), centre)) Tap(centre);
    return true;
  }
  if (Pressable(ButtonAt(*shop, "Card/CloseButton"), centre)) Tap(centre);
  return true;
}
