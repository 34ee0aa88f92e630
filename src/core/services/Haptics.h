#pragma once
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

/// Kinds of haptic feedback the game asks for.
enum class HapticType { Light, Medium, Success, Failure };

/// Haptic feedback service with an application-wide on/off switch. Every request is recorded
/// (tests read the record); it reaches the device only while the switch is on. Owned by
/// `Services`; game thread only.
class Haptics {
 public:
  /// One request: its kind and whether it was forwarded (false while switched off).
  struct Record {
    HapticType type;
    bool played;
  };

  /// Application-wide switch, on by default.
  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }
  /// Records the request; forwards it to the device sink when enabled and a sink is installed.
  void Play(HapticType type);
  /// Installs the device sink (the app puts rumble here); an empty function removes it.
  void SetDevice(std::function<void(HapticType)> sink) { device_ = std::move(sink); }
  /// Every request since the last `ClearRecords`, oldest first.
  const std::vector<Record>& Records() const { return records_; }
  void ClearRecords() { records_.clear(); }
  /// Number of recorded requests of one kind that were forwarded.
  std::size_t PlayedCount(HapticType type) const;

 private:
  bool enabled_ = true;
  std::function<void(HapticType)> device_;
  std::vector<Record> records_;
};
