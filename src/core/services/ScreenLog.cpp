/*
 * Appends on-screen log records and drops old ones in bulk.
 */
#include "core/services/ScreenLog.h"

void ScreenLog::Log(std::string key, std::string value, std::string category, Color color) {
  records_.push_back(Record{std::move(key), std::move(value), std::move(category), color});
  // At 1000 records the oldest 500 go together, so the shifting erase stays rare.
  if (records_.size() >= 2 * kKeptRecords)
    records_.erase(records_.begin(), records_.end() - static_cast<std::ptrdiff_t>(kKeptRecords));
}
