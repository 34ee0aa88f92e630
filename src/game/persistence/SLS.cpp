/*
 * Forwards to whichever save system is registered; without one, Data trips its assertion while
 * Save quietly does nothing.
 */
#include "game/persistence/SLS.h"

#include <cassert>

#include "game/persistence/SaveLoadSystem.h"

SaveLoadData& SLS::Data() {
  SaveLoadSystem* system = SaveLoadSystem::Instance.Get();
  assert(system && system->Data() && "SLS::Data used without a registered save system");
  return *system->Data();
}

void SLS::Save() {
  if (SaveLoadSystem* system = SaveLoadSystem::Instance.Get()) system->SaveData();
}
