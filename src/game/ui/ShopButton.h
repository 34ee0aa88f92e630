#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/ButtonView.h"
#include "game/ui/ButtonLock.h"

class ShopManager;

/// The menu's shop button. Like the restart button it cannot be pressed while a level loads;
/// unlike it, neither during a run: it can be pressed from the moment a level has loaded until
/// the run starts. A load that starts while the shop is open closes the shop. The press itself
/// (opening the panel) is wired in scene data.
class ShopButton : public Behaviour {
 public:
  /// Scene-data fields "button" (default: the ButtonView on this node), "shop".
  static void Describe(TypeBuilder<ShopButton>& b) {
    b.Field("button", &ShopButton::button).Field("shop", &ShopButton::shop);
  }

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  Ref<ButtonView> button;
  Ref<ShopManager> shop;
  ButtonLock lock_{ButtonLock::kAlsoDuringRun};
};
