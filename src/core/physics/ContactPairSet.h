#pragma once
#include <cstdint>
#include <utility>
#include <vector>

/// Set of pair keys (never 0) that keeps its storage from step to step: open addressing over a
/// power-of-two table, so a step's inserts allocate nothing once it has grown. The lookups are
/// inline: the contact walk after every step makes one per touching pair.
class ContactPairSet {
 public:
  /// The key of the unordered pair of two collider serials.
  static std::uint64_t Key(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
  }

  /// True when `key` was not in the set yet.
  bool Insert(std::uint64_t key) {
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
  bool Contains(std::uint64_t key) const {
    if (size_ == 0) return false;
    for (std::size_t i = Slot(key); slots_[i] != 0; i = (i + 1) & (slots_.size() - 1))
      if (slots_[i] == key) return true;
    return false;
  }
  void Clear();
  std::size_t Size() const { return size_; }
  void Swap(ContactPairSet& o) {
    slots_.swap(o.slots_);
    used_.swap(o.used_);
    std::swap(size_, o.size_);
  }

 private:
  std::size_t Slot(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
  }
  void Grow();
  std::vector<std::uint64_t> slots_;
  // The slots taken, so that clearing costs the pairs held rather than the table, which keeps
  // the size of the busiest step.
  std::vector<std::size_t> used_;
  std::size_t size_ = 0;
};
