#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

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

  /// Before the game opens the preference file at `path`: a file there that is not a readable
  /// preference database is renamed to `<path>.unreadable` (`.2`, `.3` ... when taken; the
  /// oldest slot is reused after ten), so that the game starts fresh while the old bytes stay
  /// in the stored folder for recovery. Says so in one line on `err` and once on the page.
  /// False when the file had to be kept aside.
  static bool KeepAsideUnreadable(const std::string& path, std::ostream& err);

 private:
  World& world_;
  std::uint64_t synced_ = 0;  // durable writes covered by the last write-out asked for
};
