#include "core/animation/AnimationSystem.h"

#include <algorithm>

#include "core/World.h"
#include "core/animation/Animator.h"
#include "core/animation/ClipPlayer.h"

AnimationSystem::AnimationSystem(World& world) : world_(world) {
  animationHook_ = world.AddPhaseHook(FramePhase::Animation, [this] { AnimationPass(); });
  ikHook_ = world.AddPhaseHook(FramePhase::IK, [this] { IKPass(); });
}

namespace {
template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& item) {
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.emplace_back(&item);
}
// Leaves a hole, so that a pass walking the list meets every other entry; holes go after the pass.
template <class T>
void RemoveFrom(std::vector<Ref<T>>& list, T& item) {
  for (auto& r : list)
    if (r.Get() == &item) r.Reset();
}
template <class T>
void Compact(std::vector<Ref<T>>& list) {
  std::erase_if(list, [](const Ref<T>& r) { return !r; });
}
}  // namespace

void AnimationSystem::Add(Animator& a) { AddOnce(animators_, a); }
void AnimationSystem::Remove(Animator& a) { RemoveFrom(animators_, a); }
void AnimationSystem::Add(ClipPlayer& p) { AddOnce(players_, p); }
void AnimationSystem::Remove(ClipPlayer& p) { RemoveFrom(players_, p); }

// Walk by index over the length at the start: a pass may enable or disable others (and so
// move the list; each entry is read before its call, not after).
void AnimationSystem::AnimationPass() {
  const float dt = world_.GetTime().DeltaTime();
  const std::size_t players = players_.size();
  for (std::size_t i = 0; i < players && i < players_.size(); ++i)
    if (ClipPlayer* p = players_[i].Get()) p->Advance(dt);
  const std::size_t animators = animators_.size();
  for (std::size_t i = 0; i < animators && i < animators_.size(); ++i)
    if (Animator* a = animators_[i].Get()) a->Evaluate(dt);
  Compact(players_);
  Compact(animators_);
}

void AnimationSystem::IKPass() {
  const std::size_t animators = animators_.size();
  for (std::size_t i = 0; i < animators && i < animators_.size(); ++i)
    if (Animator* a = animators_[i].Get()) a->RunIK();
  Compact(animators_);
}
