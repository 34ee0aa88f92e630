#pragma once
#include <memory>

#include "game/util/RoutineItem.h"

/// A routine step that can be followed by another: when its own routine has finished, the next
/// linked step starts in the same frame. Chain items are shared: each running step keeps itself
/// and (through `nextItem`) the rest of the chain alive, so a chain runs to its end even when the
/// caller drops its handles. Make them with `Create`.
class RoutineChainItem : public RoutineItem, public std::enable_shared_from_this<RoutineChainItem> {
  struct Key {
    explicit Key() = default;
  };

 public:
  /// New unstarted step running `routine` on `host`.
  static std::shared_ptr<RoutineChainItem> Create(Behaviour& host, RoutineFactory routine);
  /// New unstarted step with `item`'s host and routine (no step when the host is gone).
  static std::shared_ptr<RoutineChainItem> Create(const RoutineItem& item);

  RoutineChainItem(Key, const RoutineItem& item) : RoutineItem(item) {}

  /// The step started after this one, or none.
  std::shared_ptr<RoutineChainItem> nextItem;
  /// The step this one was linked after.
  std::weak_ptr<RoutineChainItem> parentItem;

  /// Runs a wrapper routine on the host: the step's own routine to its end, then, in the same
  /// frame, `nextItem` if one is linked by then. `handle` names the wrapper.
  void Start() override;
  /// Stops `item` if it is running, links a new step with its host and routine after this one
  /// and returns that step, so calls can be strung: head->Then(a)->Then(b). Returns null (and
  /// links nothing) when `item`'s host is gone.
  std::shared_ptr<RoutineChainItem> Then(const RoutineItem& item);
  std::shared_ptr<RoutineChainItem> Then(const std::shared_ptr<RoutineChainItem>& item);
};
