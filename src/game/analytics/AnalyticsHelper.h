#pragma once
#include <string>

#include "core/Ref.h"

class Behaviour;
class World;

/// Records the level cycle (start-up, level starts, completions, failures) as green records of
/// the category "Analytics" in the on-screen log window, with a level name "Level_N" taken from
/// its own counter under the preference key "AH_GA_Level" (1 when absent, +1 per completion).
///
/// A static class bound to one world at a time by `Attach`; while unbound, or once that world
/// is gone, every operation does nothing. Main thread only.
class AnalyticsHelper {
 public:
  AnalyticsHelper() = delete;

  /// Binds the helper to `world`'s services and clears the started flag (a new run). Called by
  /// the game controller when it is created. The binding is a node "AnalyticsHelper" in the
  /// world's persistent scene, made on the first call for that world and reused after.
  static void Attach(World& world);
  /// True while bound to a world that still exists.
  static bool IsAttached();

  /// Start-up record "Init" with an empty value.
  static void Init();
  /// Level start record "StartLevel" with the current level name; marks a level as started.
  static void StartLevel();
  /// When a level was started: record "CompleteLevel" with the current level name, step the
  /// counter (written to disk at once) and clear the mark. Otherwise nothing.
  static void CompleteLevel();
  /// When a level was started: record "FailLevel" with the current level name and clear the
  /// mark. Otherwise nothing.
  static void FailLevel();

 private:
  static int GetCurrentLevelIndex();
  static std::string GetCurrentLevelName();
  static void IncrementLevel();
  static void Record(const std::string& key, const std::string& value);
  static World* BoundWorld();

  static bool _levelWasStarted;
  /// Node behaviour in the bound world; reads empty once that world is gone.
  static Ref<Behaviour> _binding;
};
