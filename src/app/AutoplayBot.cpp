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
#include "game/ui/WinUI.h"

namespace {
// The middle of the design canvas: on the input surface, away from the corner buttons.
constexpr Vec2 kStartTap{360.0f, 640.0f};
}  // namespace

AutoplayBot::AutoplayBot(World& world) : world_(world), steering_(world) {}

bool AutoplayBot::Attach() {
  if (!GameC::Instance) return false;
  GameC::Instance->OnLevelEnd.Subscribe([this](bool) { steering_.Stop(); });
  if (LevelsController* levels = LevelsController::Instance.Get())
    levels->OnLevelLoaded.Subscribe([this] { startPending_ = true; });
  world_.AddPhaseHook(FramePhase::Input, [this] { OnInputPhase(); });
  return true;
}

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
  if (steering_.Feed()) return;
  if (std::optional<Vec2> button = PressableScreenButton()) {
    Tap(*button);
    return;
  }
  // A screen still fading out covers the surface for a few frames after a load.
  if (startPending_ && ReachesInputSurface(kStartTap)) {
    startPending_ = false;
    steering_.Start();  // presses the middle of the screen and holds on to steer
    steering_.Feed();
  }
}

bool AutoplayBot::Pressable(const ButtonView* button, Vec2& centre) const {
  if (!button || !button->IsActiveAndEnabled() || !button->Interactable()) return false;
  const SceneNode& node = button->Node();
  if (!FadeGroup::InteractableAt(node) || FadeGroup::AlphaAt(node) < 0.99f) return false;
  const RectNode* rect = node.GetComponent<RectNode>();
  if (!rect) return false;
  centre = rect->ScreenRect().Center();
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
