/*
 * Records each haptic request and passes it to the device sink while the switch is on.
 */
#include "core/services/Haptics.h"

#include <algorithm>

void Haptics::Play(HapticType type) {
  // The switch alone sets the played flag, so a request with no sink installed still counts.
  records_.push_back(Record{type, enabled_});
  ++requests_;
  // Dropped in blocks so that recording stays O(1) on average.
  if (records_.size() >= 2 * kKeptRecords)
    records_.erase(records_.begin(), records_.end() - static_cast<std::ptrdiff_t>(kKeptRecords));
  if (enabled_ && device_) device_(type);
}

std::size_t Haptics::PlayedCount(HapticType type) const {
  return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), [type](const Record& r) {
    return r.type == type && r.played;
  }));
}
