#pragma once

/// The level's roller as the level state sees it: what the level hands it on its first frame.
/// The run's roller implements it; the level state holds it by `Ref<LevelRoller>`, so the
/// level knows nothing else of the run.
class LevelRoller {
 public:
  /// Seconds between two items laid down in the bonus zone.
  virtual void SetDropTime(float seconds) = 0;

 protected:
  LevelRoller() = default;
  LevelRoller(const LevelRoller&) = default;
  LevelRoller& operator=(const LevelRoller&) = default;
  ~LevelRoller() = default;
};
