#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/data/TypeBuilder.h"

/// Animation state machine driven by named bool and trigger parameters. For now it keeps the
/// parameters (and a record of every trigger set, for tests and tools); clips and the IK pass
/// plug in on top of these parameters.
class Animator : public Behaviour {
 public:
  static void Describe(TypeBuilder<Animator>& b);

  /// Named bool parameter; false until set.
  void SetBool(const std::string& name, bool value) { bools_[name] = value; }
  bool GetBool(const std::string& name) const;
  /// Sets a trigger: it stays set until a state consumes it or it is reset.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name) { triggers_.erase(name); }
  bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) != 0; }
  /// Clears a set trigger and says whether it was set (how states react to it).
  bool ConsumeTrigger(const std::string& name) { return triggers_.erase(name) != 0; }
  /// Every trigger set so far, in order.
  const std::vector<std::string>& TriggerLog() const { return triggerLog_; }

 private:
  std::map<std::string, bool> bools_;
  std::map<std::string, bool> triggers_;
  std::vector<std::string> triggerLog_;
};
