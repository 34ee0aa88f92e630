#pragma once

/// Counts live instances, so tests can see that stopped routines free their frames (a `Tracker`
/// local of a routine lives exactly as long as the routine's frame).
struct Tracker {
  static inline int alive = 0;
  Tracker() { ++alive; }
  ~Tracker() { --alive; }
  Tracker(const Tracker&) = delete;
  Tracker& operator=(const Tracker&) = delete;
};
