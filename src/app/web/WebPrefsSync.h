#pragma once
#include <cstdint>

class World;

/// Keeps the IndexedDB copy of the preference folder up to date: a write-out after every frame
/// in which the preference store made a write durable, and at once when asked (the page going to
/// the background). Write-outs run in the browser's background; the page's script queues them so
/// that one runs at a time.
class WebPrefsSync {
 public:
  explicit WebPrefsSync(World& world);
  /// Call after each frame.
  void AfterFrame();
  /// Writes the folder out now (after a flush of the store).
  void SyncNow();

 private:
  World& world_;
  std::uint64_t synced_ = 0;  // durable writes covered by the last write-out asked for
};
