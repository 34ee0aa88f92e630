#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/Component.h"
#include "core/Routine.h"

class Collider;
struct Collision;

/// Base of the game's behaviours. Override only the hooks you need; each runs only while the
/// behaviour is enabled and its node is active in the hierarchy, and not once it is marked for
/// destruction (then only OnDisable and OnDestroyed follow). The frame order is World's.
/// A hook that throws is logged to the debug log with the object; the behaviour keeps running.
/// Inside a hook `DestroyImmediate` waits for the end of the frame (see World).
/// The base FixedUpdate, Update, LateUpdate, OnTriggerEnter and OnCollisionEnter are empty and
/// record that the behaviour's type has no such hook, so the frame stops visiting it for that
/// hook and physics stops tracking contacts nobody handles: an override never calls them.
class Behaviour : public Component {
 public:
  ~Behaviour() override;

  /// Enabled flag of this behaviour alone (default true).
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  /// True when enabled and the node is active in the hierarchy.
  bool IsActiveAndEnabled() const { return activeAndEnabled_; }
  /// True once OnFirstFrame has run (pointer events and frame hooks reach it from then on).
  bool FirstFrameDone() const { return firstFrameDone_; }
  /// False once a trigger (collision) enter reached the empty base hook: this type handles none.
  /// Physics skips contacts that no behaviour or listener of either collider may handle.
  bool MayHandleTriggers() const { return !(lacksContactHooks_ & kLacksTrigger); }
  bool MayHandleCollisions() const { return !(lacksContactHooks_ & kLacksCollision); }

  /// Starts a routine hosted here; its first step runs inside this call. Starting on an inactive
  /// behaviour does nothing and returns an empty handle.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle h);
  void StopAllRoutines();

  /// Timed call by name, hosted here: `fn` runs after `delay` seconds of game time, not before
  /// the next frame. Like routines, timed calls end when the node is deactivated or destroyed;
  /// asking on an inactive behaviour does nothing.
  void Invoke(const std::string& name, float delay, std::function<void()> fn);
  /// Timed call that repeats every `rate` seconds after the first `delay`.
  void InvokeRepeating(const std::string& name, float delay, float rate, std::function<void()> fn);
  void CancelInvoke(const std::string& name = {});
  bool IsInvoking(const std::string& name) const;

  // Hooks, called by World.
  /// When the behaviour is created (first time in an active hierarchy, after its scene-data fields are set).
  virtual void OnCreated() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  /// Before the first Update; for objects created during a frame, on the next frame.
  virtual void OnFirstFrame() {}
  virtual void Update();
  virtual void LateUpdate();
  virtual void FixedUpdate();
  virtual void OnTriggerEnter(Collider& other);
  virtual void OnCollisionEnter(Collision& collision);
  virtual void OnAnimatorIK(int layer) { (void)layer; }
  /// Right before the behaviour is freed (destroyed node, removed component or world teardown).
  virtual void OnDestroyed() {}

 protected:
  Behaviour() { isBehaviour_ = true; }
  /// While idle, the frame passes over this behaviour's Update (it keeps its place in the frame
  /// order for when it wakes). For a behaviour whose Update has nothing to do until one of its
  /// own calls starts new work: that call wakes it. Other hooks are not affected.
  void SetUpdateIdle(bool idle);

 private:
  friend class World;
  friend class SceneNode;
  void RefreshActivity() override;
  void BeforeDestroy() override;
  bool enabled_ = true;
  bool activeAndEnabled_ = false;
  bool created_ = false;
  bool firstFrameDone_ = false;
  std::uint64_t createdFrame_ = 0;  // frame in which OnCreated ran
  bool destroyedCalled_ = false;
  std::size_t registryIndex_ = static_cast<std::size_t>(-1);
  // Per-frame hooks (World::FrameHook order): the ones this type leaves to the empty base, and
  // this behaviour's place in the world's list of each.
  std::uint8_t lacksFrameHooks_ = 0;
  std::uint8_t idleFrameHooks_ = 0;  // passed over while set, in the same bits
  static constexpr std::uint8_t kLacksTrigger = 1, kLacksCollision = 2;
  std::uint8_t lacksContactHooks_ = 0;
  std::size_t frameHookSlots_[3] = {static_cast<std::size_t>(-1), static_cast<std::size_t>(-1),
                                    static_cast<std::size_t>(-1)};
};

inline const Behaviour* Component::AsBehaviour() const {
  return isBehaviour_ ? static_cast<const Behaviour*>(this) : nullptr;
}
inline Behaviour* Component::AsBehaviour() {
  return isBehaviour_ ? static_cast<Behaviour*>(this) : nullptr;
}
