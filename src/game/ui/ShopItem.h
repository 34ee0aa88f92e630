#pragma once
#include <string>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/ButtonView.h"
#include "core/ui/ImageView.h"
#include "core/ui/RectNode.h"
#include "core/ui/TextLabel.h"
#include "game/persistence/Looks.h"

/// One look on the shop panel: a button showing the look's colours and what a press does.
/// A look the player wears is marked (tinted card, check mark, "WORN"); one owned shows "WEAR";
/// one the stored coins cover shows its price; one they do not cover is greyed with its price,
/// and a press on it shakes the card and plays the failure haptic. The press itself is wired
/// in scene data to `Press`.
class ShopItem : public Behaviour {
 public:
  /// Equips, buys or refuses the look (refusal: shake and failure haptic).
  void Press();
  /// Shows the look's state as the shop has it now.
  void Refresh();

  /// Which look: "Roller", "Character" or "Trail", and its place in that row.
  LookKind Kind() const;
  int Index() const { return index; }
  /// True while the refusal shake runs.
  bool Shaking() const { return shaking_; }

  /// Scene-data fields "kind", "index", "card", "swatch", "accent", "priceIcon", "priceText",
  /// "stateText", "check"; method "Press".
  static void Describe(TypeBuilder<ShopItem>& b);

 protected:
  void OnCreated() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroyed() override;

 private:
  Routine ShakeRoutine();
  void Listen(bool on);

  std::string kind = "Roller";
  int index = 0;
  Ref<ImageView> card;
  Ref<ImageView> swatch;
  Ref<ImageView> accent;
  Ref<ImageView> priceIcon;
  Ref<TextLabel> priceText;
  Ref<TextLabel> stateText;
  Ref<SceneNode> check;
  float shakeTime = 0.35f;
  float shakeDistance = 14.0f;

  bool shaking_ = false;
  Vec2 restPosition_{0.0f};
  bool listening_ = false;
};
