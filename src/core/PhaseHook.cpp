/*
 * Transfers a hook's registration between handles; a null world_ means there is nothing to
 * unregister.
 */
#include "core/PhaseHook.h"

#include <utility>

#include "core/World.h"

PhaseHook::PhaseHook(PhaseHook&& other) noexcept
    : world_(std::exchange(other.world_, nullptr)), phase_(other.phase_), id_(other.id_) {}

PhaseHook& PhaseHook::operator=(PhaseHook&& other) noexcept {
  if (this != &other) {
    // Otherwise the hook held so far would stay registered with no handle.
    Remove();
    world_ = std::exchange(other.world_, nullptr);
    phase_ = other.phase_;
    id_ = other.id_;
  }
  return *this;
}

void PhaseHook::Remove() {
  if (World* world = std::exchange(world_, nullptr)) world->RemovePhaseHook(phase_, id_);
}
