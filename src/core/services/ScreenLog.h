#pragma once
#include <string>
#include <vector>

#include "core/Math.h"

/// Records of the on-screen log window (key, value, category, colour), kept in the order they
/// were logged; a record whose key was logged before is added again, not replaced. Only recent
/// records are kept (the window shows the last ones), so a long run does not grow without bound.
/// Owned by `Services`; game thread only.
class ScreenLog {
 public:
  struct Record {
    std::string key, value, category;
    Color color;
  };

  /// Appends one record.
  void Log(std::string key, std::string value, std::string category, Color color);
  /// Most recent records kept: between this many and twice as many.
  static constexpr std::size_t kKeptRecords = 500;
  /// The recent records since the last `Clear` (at least the last `kKeptRecords`), oldest first.
  const std::vector<Record>& Records() const { return records_; }
  void Clear() { records_.clear(); }

 private:
  std::vector<Record> records_;
};
