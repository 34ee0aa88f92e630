#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

/// Kinds of haptic feedback the game asks for.
enum class HapticType { Light, Medium, Success, Failure };

/// Haptic feedback service with an application-wide on/off switch. Every request is recorded
/// (tests and the app's listeners read the record; the most recent ones are kept, so a long
/// session stays bounded); it reaches the device only while the switch is on. Owned by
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
  /// Most recent requests kept: the record holds between this many and twice as many.
  static constexpr std::size_t kKeptRecords = 1000;
  /// The recent requests since the last `ClearRecords` (at least the last `kKeptRecords`),
  /// oldest first.
  const std::vector<Record>& Records() const { return records_; }
  /// Requests made since the last `ClearRecords`, the ones no longer kept included: a reader
  /// that has seen n of them finds the newer ones at the end of `Records()`.
  std::uint64_t RequestCount() const { return requests_; }
  void ClearRecords() {
    records_.clear();
    requests_ = 0;
  }
  /// Number of kept requests of one kind that were forwarded.
  std::size_t PlayedCount(HapticType type) const;
  /// The kept requests newer than the first `seen` of `RequestCount()`, oldest first; `seen`
  /// becomes `RequestCount()`. A reader whose count is beyond it (the record was cleared)
  /// starts again from the first kept request.
  template <class Fn>
  void ForEachNew(std::uint64_t& seen, Fn fn) const {
    if (seen > requests_) seen = 0;
    const std::uint64_t fresh = requests_ - seen;
    const std::size_t skip = fresh >= records_.size() ? 0 : records_.size() - static_cast<std::size_t>(fresh);
    for (std::size_t i = skip; i < records_.size(); ++i) fn(records_[i]);
    seen = requests_;
  }

 private:
  bool enabled_ = true;
  std::function<void(HapticType)> device_;
  std::vector<Record> records_;
  std::uint64_t requests_ = 0;
};
