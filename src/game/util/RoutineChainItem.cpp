#include "game/util/RoutineChainItem.h"

namespace {
// The wrapper's frame holds the step, which holds the rest of the chain: stopping the wrapper
// releases them, and the later steps are never started.
Routine ChainRoutine(std::shared_ptr<RoutineChainItem> self) {
  if (self->routine) co_await self->routine();
  if (auto next = self->nextItem) next->Start();
}
}  // namespace

std::shared_ptr<RoutineChainItem> RoutineChainItem::Create(Behaviour& host, RoutineFactory routine) {
  return Create(RoutineItem(host, std::move(routine), false));
}

std::shared_ptr<RoutineChainItem> RoutineChainItem::Create(const RoutineItem& item) {
  if (!item.host) return nullptr;
  return std::make_shared<RoutineChainItem>(Key{}, item);
}

void RoutineChainItem::Start() {
  Behaviour* h = host.Get();
  if (!h) return;
  handle = h->StartRoutine(ChainRoutine(shared_from_this()));
}

std::shared_ptr<RoutineChainItem> RoutineChainItem::Then(const RoutineItem& item) {
  item.Stop();
  auto next = Create(item);
  if (!next) return nullptr;
  next->parentItem = weak_from_this();
  nextItem = next;
  return next;
}

std::shared_ptr<RoutineChainItem> RoutineChainItem::Then(const std::shared_ptr<RoutineChainItem>& item) {
  if (!item) return nullptr;
  return Then(static_cast<const RoutineItem&>(*item));
}
