/*
 * Empties the table through its taken slots, and doubles it from 64, reinserting keys because
 * positions depend on table size.
 */
#include "core/physics/ContactPairSet.h"

#include <algorithm>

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
