#include "core/animation/Animator.h"

void Animator::Describe(TypeBuilder<Animator>& b) { (void)b; }

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::SetTrigger(const std::string& name) {
  triggers_[name] = true;
  triggerLog_.push_back(name);
}
