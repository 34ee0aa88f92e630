/*
 * Draws one shop look from the shop's current data and passes presses on to the shop. While
 * enabled, the item listens for look changes and redraws on each. A press lets the shop decide;
 * only a look that is too dear is answered here, with a haptic, a sound cue and a shake of the
 * card.
 */
#include "game/ui/ShopItem.h"

#include <cmath>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/services/Services.h"
#include "game/persistence/ShopSystem.h"
#include "game/ui/TextFormat.h"

namespace {
const Color kWornCard{0.78f, 0.97f, 0.82f, 1.0f};
const Color kCard{1.0f, 1.0f, 1.0f, 1.0f};
const Color kGreyCard{0.55f, 0.57f, 0.62f, 0.85f};
const Color kInk{0.14f, 0.2f, 0.36f, 1.0f};
const Color kGreyInk{0.32f, 0.34f, 0.4f, 1.0f};

// Scales the colour channels to 55 % but makes the result opaque, whatever alpha came in.
Color Dimmed(Color c) { return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, 1.0f}; }

void Show(SceneNode* n, bool on) {
  if (n) n->SetActive(on);
}
template <class C>
void Show(const Ref<C>& c, bool on) {
  if (C* g = c.Get()) g->Node().SetActive(on);
}
}  // namespace

void ShopItem::Describe(TypeBuilder<ShopItem>& b) {
  b.Field("kind", &ShopItem::kind)
      .Field("index", &ShopItem::index)
      .Field("card", &ShopItem::card)
      .Field("swatch", &ShopItem::swatch)
      .Field("accent", &ShopItem::accent)
      .Field("priceIcon", &ShopItem::priceIcon)
      .Field("priceText", &ShopItem::priceText)
      .Field("stateText", &ShopItem::stateText)
      .Field("check", &ShopItem::check)
      .Field("shakeTime", &ShopItem::shakeTime)
      .Field("shakeDistance", &ShopItem::shakeDistance)
      .Method("Press", &ShopItem::Press);
}

LookKind ShopItem::Kind() const {
  for (LookKind k : kLookKinds)
    if (kind == Looks::KindName(k)) return k;
  // A kind name that matches none counts as Roller.
  return LookKind::Roller;
}

void ShopItem::OnCreated() {
  // Taken once, before any shake can move the card, so every shake swings around the same point
  // and offsets never add up.
  if (const RectNode* rect = Node().GetComponent<RectNode>()) restPosition_ = rect->AnchoredPosition();
}

void ShopItem::Listen(bool on) {
  ShopSystem* shop = ShopSystem::Instance.Get();
  // The flag makes repeated calls harmless: OnDisable and OnDestroyed both ask to stop, and only
  // the first unsubscribes.
  if (!shop || on == listening_) return;
  if (on)
    shop->OnLooksChanged.Subscribe(this, &ShopItem::Refresh);
  else
    shop->OnLooksChanged.Unsubscribe(this, &ShopItem::Refresh);
  listening_ = on;
}

// The panel shows the items whenever it opens: the coins may have changed since.
void ShopItem::OnEnable() {
  // Changes made while the item was disabled were not heard, so the redraw after subscribing
  // catches up.
  Listen(true);
  Refresh();
}

void ShopItem::OnDisable() {
  Listen(false);
  if (shaking_) {
    // Ends the loop in ShakeRoutine should it resume; the card is put back here without waiting
    // for that.
    shaking_ = false;
    if (RectNode* rect = Node().GetComponent<RectNode>()) rect->SetAnchoredPosition(restPosition_);
  }
}

void ShopItem::OnDestroyed() { Listen(false); }

void ShopItem::Refresh() {
  const ShopSystem* shop = ShopSystem::Instance.Get();
  const auto& looks = Looks::Of(Kind());
  // Without a shop, or with an index outside the row, the item keeps the look it has.
  if (!shop || index < 0 || static_cast<std::size_t>(index) >= looks.size()) return;
  const Look& look = looks[static_cast<std::size_t>(index)];
  const bool owned = shop->Data().Owns(Kind(), index);
  const bool worn = owned && shop->Data().Equipped(Kind()) == index;
  const bool affordable = shop->CanHave(Kind(), index);
  // The swatch shows the look's main colour; the accent its second colour or pattern colour.
  const bool hasAccent = look.pattern.kind != SurfacePattern::Kind::None || Kind() == LookKind::Character;
  // A pattern's colour goes before the second colour, even for a character.
  const Color accentColor = look.pattern.kind != SurfacePattern::Kind::None ? look.pattern.color : look.second;
  Color main = look.main;
  main.a = 1.0f;
  if (ImageView* s = swatch.Get()) s->SetColor(affordable ? main : Dimmed(main));
  if (ImageView* a = accent.Get()) a->SetColor(affordable ? accentColor : Dimmed(accentColor));
  Show(accent, hasAccent);
  // Worn is tested first, so the worn tint wins whatever the coins allow.
  if (ImageView* c = card.Get()) c->SetColor(worn ? kWornCard : affordable ? kCard : kGreyCard);
  Show(check.Get(), worn);
  Show(priceIcon, !owned);
  Show(priceText, !owned);
  Show(stateText, owned);
  if (TextLabel* p = priceText.Get()) {
    p->SetText(TextFormat::Apply("{0}", look.price));
    p->SetColor(affordable ? kInk : kGreyInk);
  }
  if (TextLabel* t = stateText.Get()) t->SetText(worn ? "WORN" : "WEAR");
}

void ShopItem::Press() {
  ShopSystem* shop = ShopSystem::Instance.Get();
  if (!shop) return;
  if (shop->Choose(Kind(), index) != ShopSystem::Outcome::TooDear) return;  // the shop refreshes every item
  GetWorld().GetServices().GetHaptics().Play(HapticType::Failure);
  GetWorld().GetServices().OnSoundCue.Invoke("refused");
  // Pressing again during a shake repeats the haptic and the sound, but a second routine would
  // fight over the card's position.
  if (!shaking_) StartRoutine(ShakeRoutine());
}

// A short side-to-side shake that dies away, back to where the card rests.
Routine ShopItem::ShakeRoutine() {
  shaking_ = true;
  float t = 0;
  while (t < shakeTime && shaking_) {
    if (RectNode* rect = Node().GetComponent<RectNode>()) {
      // Falls from 1 to 0 over shakeTime. With the defaults, halfway at 0.175 s it is 0.5, so the
      // swing reaches at most 7 of the 14 units. A shakeTime of 0 skips the loop and so the
      // division.
      const float fade = 1.0f - t / shakeTime;
      rect->SetAnchoredPosition(restPosition_ + Vec2(std::sin(t * 60.0f) * shakeDistance * fade, 0.0f));
    }
    co_await NextFrame{};
    t += GetWorld().GetTime().DeltaTime();
  }
  // The loop ends on whatever offset the last frame had, so the exact rest position is set again.
  if (RectNode* rect = Node().GetComponent<RectNode>()) rect->SetAnchoredPosition(restPosition_);
  shaking_ = false;
}
