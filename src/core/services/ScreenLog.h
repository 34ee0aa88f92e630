#pragma once
#include <string>
#include <vector>

#include "core/Math.h"

/// Records of the on-screen log window (key, value, category, colour), kept in the order they
/// were logged; a record whose key was logged before is added again, not replaced, so the
/// window and tests see the whole history. Owned by `Services`; game thread only.
class ScreenLog {
 public:
  struct Record {
    std::string key, value, category;
    Color color;
  };

  /// Appends one record.
  void Log(std::string key, std::string value, std::string category, Color color);
  /// Every record since the last `Clear`, oldest first.
  const std::vector<Record>& Records() const { return records_; }
  void Clear() { records_.clear(); }

 private:
  std::vector<Record> records_;
};
