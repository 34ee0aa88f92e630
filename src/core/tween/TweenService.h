#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Math.h"
#include "core/tween/Ease.h"
#include "core/tween/Tween.h"
#include "core/tween/TweenSequence.h"
#include "core/tween/ValueTween.h"

class Object;
class SceneNode;
class World;

/// The world's tweening service: makes tweens and sequences and advances them once per frame
/// by the scaled game time. Owned by `World` (reach it with `world.Tweens()`); it holds every
/// running tween and sequence, and drops them once they complete or are killed. Main thread
/// only. Tweens are tied to no object unless asked (`SetTarget`, or the node of a node tween).
///
///   tweens.To([&] { return bound; }, [&](float v) { bound = v; }, 0.0f, 0.5f);
///   tweens.ScaleTo(node, Vec3(2, 1, 1), 0.2f)->SetEase(Ease::OutBack).OnComplete(done);
///   auto seq = tweens.Sequence();
///   seq->Append(tweens.RotateBy(node, Vec3(0, 360, 0), 2.0f)).SetLoops(-1);
///
/// The default ease of new tweens is OutQuad (settable with `SetDefaultEase`); sequences
/// default to Linear. A new tween or sequence begins on the service's next `Step`, and that
/// step already advances it by its delta.
class TweenService {
 public:
  /// Made by `World`, which calls `Step` once per frame.
  explicit TweenService(World& world);
  /// Drops every tween without calling callbacks.
  ~TweenService();
  TweenService(const TweenService&) = delete;
  TweenService& operator=(const TweenService&) = delete;

  /// Tween of a float, int or Vec3 value from the getter's value when it begins to `endValue`
  /// over `duration` seconds; the setter receives every step's value. The value kind is the
  /// getter's return type (`endValue` is converted to it); int values are rounded to the
  /// nearest whole number on the way and end exactly on `endValue`.
  template <class Getter, class Setter, class End>
  TweenPtr To(Getter getter, Setter setter, const End& endValue, float duration) {
    using V = std::remove_cvref_t<std::invoke_result_t<Getter&>>;
    static_assert(std::is_same_v<V, float> || std::is_same_v<V, int> || std::is_same_v<V, Vec3>,
                  "tweens animate float, int or Vec3 values");
    return Add(std::make_shared<ValueTween<V>>(std::function<V()>(std::move(getter)),
                                               std::function<void(V)>(std::move(setter)),
                                               static_cast<V>(endValue), duration));
  }

  /// Tween of the node's local scale to `target`. Target: the node.
  TweenPtr ScaleTo(SceneNode& node, const Vec3& target, float duration);
  /// Tween of one axis of the node's local scale (0 = X, 1 = Y, 2 = Z) to `target`, leaving the
  /// other axes free for other tweens. Target: the node.
  TweenPtr ScaleAxisTo(SceneNode& node, int axis, float target, float duration);
  /// Relative rotation by `eulerDegrees` over `duration` seconds about the node's own axes;
  /// combines with other rotations of the node and turns in full beyond 360 degrees (see
  /// `RotateTween`). Target: the node.
  TweenPtr RotateBy(SceneNode& node, const Vec3& eulerDegrees, float duration);
  /// Tween of the node's world position to `worldTarget`. Target: the node.
  TweenPtr MoveTo(SceneNode& node, const Vec3& worldTarget, float duration);
  /// Tween of the node's local position to `localTarget`. Target: the node.
  TweenPtr LocalMoveTo(SceneNode& node, const Vec3& localTarget, float duration);
  /// New empty sequence, driven by this service.
  SequencePtr Sequence();

  /// Kills every running tween tied to `target` (also inside sequences); returns how many.
  std::size_t Kill(const Object& target, bool complete = false);
  /// Kills every running tween and sequence.
  void KillAll(bool complete = false);

  /// Advances every running tween by `deltaSeconds` of scaled game time (negative counts as 0).
  /// Tweens made or killed by callbacks during the step are safe: new ones begin next step.
  void Step(float deltaSeconds);

  /// Running tweens and sequences driven by the service (a sequence counts once, whatever it
  /// holds); paused ones count, completed or killed ones do not.
  std::size_t ActiveCount() const;

  /// Ease given to tweens made from now on (sequences keep Linear).
  void SetDefaultEase(Ease ease) { defaultEase_ = ease; }
  Ease DefaultEase() const { return defaultEase_; }

  World& GetWorld() const { return world_; }

 private:
  TweenPtr Add(TweenPtr tween);

  World& world_;
  std::vector<TweenPtr> tweens_;
  Ease defaultEase_ = Ease::OutQuad;
  bool stepping_ = false;
};
