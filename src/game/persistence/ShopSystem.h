#pragma once
#include "core/Behaviour.h"
#include "core/Event.h"
#include "core/Ref.h"
#include "game/persistence/ShopData.h"

template <class T>
class TypeBuilder;

/// Owns what the player has bought and wears, kept under the preference key "Shop".
///
/// Created in the main scene beside the save system (on an object that lives for the whole
/// run): reads "Shop" and registers as `Instance` when no live shop is registered. A text that
/// cannot be read, or parts of it that name looks that do not exist or are not owned, are
/// ignored with one warning; the text is kept aside first (under "Shop.unreadable") and the
/// player keeps the starting looks and every coin.
///
/// A purchase takes the coins from the stored total and stores the new look in the same
/// transaction of the preference store, so the file never holds one without the other.
class ShopSystem : public Behaviour {
  static Ref<ShopSystem> instance_;  // written only when a shop registers

 public:
  static inline const Ref<ShopSystem>& Instance = instance_;

  static constexpr const char* ShopKey = "Shop";
  static constexpr const char* UnreadableShopKey = "Shop.unreadable";

  /// What a press on a look did.
  enum class Outcome { Equipped, Bought, TooDear, AlreadyWorn, NoSuchLook };

  /// The press on look `index` of `kind`: wears it when owned; buys and wears it when the
  /// stored coins cover its price; otherwise refuses and changes nothing.
  Outcome Choose(LookKind kind, int index);
  /// True when look `index` of `kind` is owned, or the stored coins cover its price.
  bool CanHave(LookKind kind, int index) const;

  const ShopData& Data() const { return data_; }
  /// The look of `kind` now worn.
  const Look& Worn(LookKind kind) const;

  /// Raised after every change of what is owned or worn (after a purchase also the coins).
  Event<> OnLooksChanged;

  static void Describe(TypeBuilder<ShopSystem>& b);

 protected:
  void OnCreated() override;

 private:
  void Load();
  void Store();

  ShopData data_;
};
