#include "core/physics/ContactPairSet.h"

#include <algorithm>

bool ContactPairSet::Insert(std::uint64_t key) {
  if (2 * (size_ + 1) > slots_.size()) Grow();
  std::size_t i = Slot(key);
  while (slots_[i] != 0) {
    if (slots_[i] == key) return false;
    i = (i + 1) & (slots_.size() - 1);
  }
  slots_[i] = key;
  used_.push_back(i);
  ++size_;
  return true;
}

bool ContactPairSet::Contains(std::uint64_t key) const {
  if (size_ == 0) return false;
  for (std::size_t i = Slot(key); slots_[i] != 0; i = (i + 1) & (slots_.size() - 1))
    if (slots_[i] == key) return true;
  return false;
}

void ContactPairSet::Clear() {
  for (std::size_t i : used_) slots_[i] = 0;
  used_.clear();
  size_ = 0;
}

void ContactPairSet::Grow() {
  std::vector<std::uint64_t> old(std::max<std::size_t>(64, 2 * slots_.size()), 0);
  old.swap(slots_);
  used_.clear();
  size_ = 0;
  for (std::uint64_t k : old)
    if (k != 0) Insert(k);
}
