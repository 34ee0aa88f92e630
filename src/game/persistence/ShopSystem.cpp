/*
 * Runs the shop: it loads the owned and worn looks, answers what the player can have and carries
 * out a choice. A system created while another is registered and live does not load and keeps the
 * starting looks. Choose changes the data, stores it under the shop's own key and then invokes
 * OnLooksChanged. Prices are paid from the coins in the save system's tree, so buying needs a
 * registered, loaded save system, while wearing an owned look does not.
 */
#include "game/persistence/ShopSystem.h"

#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/services/Services.h"
#include "game/persistence/SLS.h"
#include "game/persistence/SaveLoadSystem.h"

Ref<ShopSystem> ShopSystem::instance_;

void ShopSystem::Describe(TypeBuilder<ShopSystem>&) {}

void ShopSystem::OnCreated() {
  if (instance_.IsLive()) return;  // a second shop would only read and warn again
  instance_ = this;
  Load();
}

void ShopSystem::Load() {
  Services& services = GetWorld().GetServices();
  PrefStore& prefs = services.Prefs();
  const std::string where = std::string("preference \"") + ShopKey + "\": ";
  std::string text;
  if (const PrefStore::ForeignValue* foreign = prefs.Foreign(ShopKey)) {
    const std::string key = SaveLoadSystem::KeepAside(prefs, UnreadableShopKey, foreign->bytes);
    services.Log().Warning(where + "stored as " + foreign->kind + ", not a text; starting looks used, stored value kept under \"" + key + "\"", this);
    return;
  }
  if (!prefs.HasKey(ShopKey)) return;  // nothing bought yet
  text = prefs.GetString(ShopKey);
  const ShopData::ReadResult result = ShopData::Read(text, data_);
  if (result.Clean()) return;
  // The original is kept aside before a later Store can replace it, even when only some entries
  // were rejected.
  const std::string key = SaveLoadSystem::KeepAside(prefs, UnreadableShopKey, text);
  if (!result.readable) {
    data_ = ShopData();
    services.Log().Warning(where + result.problems.front() + "; starting looks used, stored text kept under \"" + key + "\"", this);
    return;
  }
  std::string all;
  for (const std::string& p : result.problems) all += (all.empty() ? "" : "; ") + p;
  services.Log().Warning(where + all + " (ignored; stored text kept under \"" + key + "\")", this);
}

const Look& ShopSystem::Worn(LookKind kind) const {
  return Looks::Of(kind)[static_cast<std::size_t>(data_.Equipped(kind))];
}

bool ShopSystem::CanHave(LookKind kind, int index) const {
  const auto& looks = Looks::Of(kind);
  if (index < 0 || static_cast<std::size_t>(index) >= looks.size()) return false;
  if (data_.Owns(kind, index)) return true;
  const SaveLoadSystem* save = SaveLoadSystem::Instance.Get();
  // Having exactly the price is enough: 50 coins buy a look priced 50. Without a loaded save tree
  // the answer is no.
  return save && save->Data() && save->Data()->Game.Coins.Value() >= looks[static_cast<std::size_t>(index)].price;
}

ShopSystem::Outcome ShopSystem::Choose(LookKind kind, int index) {
  const auto& looks = Looks::Of(kind);
  if (index < 0 || static_cast<std::size_t>(index) >= looks.size()) return Outcome::NoSuchLook;
  if (data_.Owns(kind, index)) {
    if (data_.Equipped(kind) == index) return Outcome::AlreadyWorn;
    data_.Equip(kind, index);
    Store();
    OnLooksChanged.Invoke();
    return Outcome::Equipped;
  }
  // For a look not yet owned, passing this also proves that a loaded save system exists, which
  // SLS::Data asserts below.
  if (!CanHave(kind, index)) return Outcome::TooDear;
  {
    // Both writes in one transaction: a crash leaves the coins and the look together.
    PrefStore::Batch batch(GetWorld().GetServices().Prefs());
    // Ownership comes first, as Equip would refuse the look otherwise.
    data_.SetOwned(kind, index);
    data_.Equip(kind, index);
    Store();
    auto& coins = SLS::Data().Game.Coins;
    coins.SetValue(coins.Value() - looks[static_cast<std::size_t>(index)].price);
    SLS::Save();  // the throttled save may be cooling down: write the coins now, in this batch
  }
  // Invoked after the batch's scope has closed, so listeners run outside it.
  OnLooksChanged.Invoke();
  return Outcome::Bought;
}

void ShopSystem::Store() { GetWorld().GetServices().Prefs().SetString(ShopKey, data_.Write()); }
