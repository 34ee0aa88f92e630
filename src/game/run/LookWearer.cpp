/*
 * Copies the worn looks from the shop onto the level's renderers and trail. Wear does all the
 * copying and reads the shop afresh on each call, so the first frame and every later change notice
 * take the same path.
 */
#include "game/run/LookWearer.h"

#include "core/data/TypeBuilder.h"
#include "core/render/Renderer.h"
#include "core/render/TrailEffect.h"
#include "game/persistence/ShopSystem.h"

void LookWearer::Describe(TypeBuilder<LookWearer>& b) {
  b.Field("rollerBody", &LookWearer::rollerBody)
      .Field("shirt", &LookWearer::shirt)
      .Field("trousers", &LookWearer::trousers)
      .Field("trail", &LookWearer::trail);
}

void LookWearer::OnFirstFrame() {
  // Called directly because the subscription below reports only later changes.
  Wear();
  if (ShopSystem* shop = ShopSystem::Instance.Get()) {
    shop->OnLooksChanged.Subscribe(this, &LookWearer::Wear);
    subscribed_ = true;
  }
}

void LookWearer::OnDestroyed() {
  // The shop outlives every level; a wearer that died with its level must not be called.
  if (ShopSystem* shop = ShopSystem::Instance.Get(); shop && subscribed_)
    shop->OnLooksChanged.Unsubscribe(this, &LookWearer::Wear);
}

void LookWearer::Wear() {
  const ShopSystem* shop = ShopSystem::Instance.Get();
  // Without a shop the parts keep the colours they already have.
  if (!shop) return;
  const Look& roller = shop->Worn(LookKind::Roller);
  if (Renderer* body = rollerBody.Get()) {
    body->SetColor(roller.main);
    body->SetPattern(roller.pattern);
  }
  const Look& clothes = shop->Worn(LookKind::Character);
  for (const Ref<Renderer>& r : shirt)
    if (Renderer* part = r.Get()) {
      part->SetColor(clothes.main);
      part->SetPattern(clothes.pattern);
    }
  // Trousers take the look's second colour and no pattern, unlike the shirt, which takes the main
  // colour with the pattern.
  for (const Ref<Renderer>& r : trousers)
    if (Renderer* part = r.Get()) part->SetColor(clothes.second);
  const Look& ribbon = shop->Worn(LookKind::Trail);
  if (TrailEffect* t = trail.Get()) {
    t->SetColor(ribbon.main);
    t->SetWidthScale(ribbon.width);
  }
}
