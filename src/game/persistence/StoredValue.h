#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "core/Event.h"

class SaveDocument;

namespace stored_value_detail {
/// Hands a save request to the registered save system (defined with SaveLoadSystem).
/// Without a registered system the request is dropped: changing a stored value before the save
/// system exists is a programming error, but it must not take the game down.
void RequestSave();
}  // namespace stored_value_detail

/// One observable persistent value. Every accepted change asks the save system for a (throttled)
/// save and then tells the listeners of `OnValueChanged`, in subscription order.
///
/// Use `Value()` to read and `SetValue(v)` to write. A change to the value it already has is not
/// a change: nothing is saved and no listener is called. The save document reads values in
/// without a save and without listeners (it is a friend for exactly that).
///
/// Cells are owned by their data group and never replaced, so they are neither copyable nor
/// movable: a listener keeps watching the same cell for the whole run.
template <class T>
class StoredValue {
 public:
  /// Holds a value-initialised T (0, false).
  StoredValue() : value() {}
  explicit StoredValue(T v) : value(std::move(v)) {}
  StoredValue(const StoredValue&) = delete;
  StoredValue& operator=(const StoredValue&) = delete;

 private:
  T value;

 public:
  /// Called with the new value after each accepted change (after the save request).
  Event<T> OnValueChanged;

  const T& Value() const { return value; }
  /// Stores `v` when it differs from the current value, requests a save, then notifies.
  void SetValue(T v) {
    if (v == value) return;
    value = std::move(v);
    stored_value_detail::RequestSave();
    OnValueChanged.Invoke(value);
  }

 private:
  friend class SaveDocument;
  /// Loading: stores without a save request and without listeners.
  void Restore(T v) { value = std::move(v); }
};

/// The list form. The list lives behind a shared pointer so that `Value()` hands out the live
/// list, which callers change in place (that is no change of the cell: whoever edits the items
/// asks for a save). Setting the cell compares list objects, not items: the same object is no
/// change even with other items, a different object is a change even with equal items.
/// The list is never absent.
template <>
class StoredValue<std::vector<int>> {
 public:
  using List = std::vector<int>;
  using Handle = std::shared_ptr<List>;

  /// Holds a new empty list.
  StoredValue() : value(std::make_shared<List>()) {}
  /// Holds `list` itself (a null handle gives a new empty list).
  explicit StoredValue(Handle list) : value(list ? std::move(list) : std::make_shared<List>()) {}
  StoredValue(const StoredValue&) = delete;
  StoredValue& operator=(const StoredValue&) = delete;

 private:
  Handle value;

 public:
  /// Called with the new list object after each accepted change (after the save request).
  Event<const Handle&> OnValueChanged;

  /// The live list; changing its items changes the next written document but requests no save.
  List& Value() const { return *value; }
  /// The list object itself, for identity and for keeping hold of it.
  const Handle& Shared() const { return value; }
  /// Stores `list` when it is a different list object, requests a save, then notifies.
  /// A null handle is taken as a new empty list, so the list is never absent.
  void SetValue(Handle list) {
    if (!list) list = std::make_shared<List>();
    if (list == value) return;
    value = std::move(list);
    stored_value_detail::RequestSave();
    OnValueChanged.Invoke(value);
  }
};
