/*
 * Runs, stops and queries one routine on its host; each operation looks `host` up again, so once
 * the host is destroyed they do nothing or return false.
 */
#include "game/util/RoutineItem.h"

#include "core/SceneNode.h"
#include "core/World.h"

RoutineItem::RoutineItem(Behaviour& h, RoutineFactory r, bool start)
    : host(&h), routine(std::move(r)) {
  // Only the base Start can run from here; derived items start themselves once built.
  if (start) RoutineItem::Start();
}

RoutineItem::RoutineItem(const RoutineItem& other) : host(other.host), routine(other.routine) {}

RoutineItem& RoutineItem::operator=(const RoutineItem& other) {
  if (this != &other) {
    host = other.host;
    routine = other.routine;
    // The old handle is dropped without stopping its routine, which may run on but can no longer
    // be stopped through this item.
    handle = {};
  }
  return *this;
}

void RoutineItem::Start() {
  Behaviour* h = host.Get();
  if (!h || !routine) return;
  handle = h->StartRoutine(routine());
}

void RoutineItem::Stop() const {
  if (!handle) return;
  if (Behaviour* h = host.Get()) h->StopRoutine(handle);
}

bool RoutineItem::IsRunning() const {
  Behaviour* h = host.Get();
  return h && handle && h->GetWorld().GetScheduler().IsRunning(handle);
}
