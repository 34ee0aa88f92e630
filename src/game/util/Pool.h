#pragma once
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

/// Stack-based object pool: objects handed back with `Store` come out of `Create` again, last
/// stored first. A plain object; it owns the objects on its stack (for pointer-like T, whatever
/// those point to stays the caller's business).
template <class T>
class Pool {
 public:
  using CreationFunc = std::function<T()>;
  using Action = std::function<void(T&)>;

  /// Reserves room for `initialBufferSize` objects (none below 0) and keeps the functions;
  /// makes no objects in advance. Every function may be empty.
  explicit Pool(int initialBufferSize, CreationFunc customCreationFunc = {},
                Action ResetAction = {}, Action OnetimeInitAction = {})
      : _customCreationFunc(std::move(customCreationFunc)),
        _resetAction(std::move(ResetAction)),
        _onetimeInitAction(std::move(OnetimeInitAction)) {
    _objectStack.reserve(static_cast<std::size_t>(std::max(0, initialBufferSize)));
  }

  /// The top stored object (no action runs on it); when none is stored, a new one from the
  /// creation function (a value-initialised T when there is none) after the one-time init.
  T Create() {
    if (!_objectStack.empty()) {
      T obj = std::move(_objectStack.back());
      _objectStack.pop_back();
      return obj;
    }
    T obj = _customCreationFunc ? _customCreationFunc() : T{};
    if (_onetimeInitAction) _onetimeInitAction(obj);
    return obj;
  }

  /// Runs the reset action on `obj`, then puts it on top of the stack.
  void Store(T obj) {
    if (_resetAction) _resetAction(obj);
    _objectStack.push_back(std::move(obj));
  }

  /// Number of stored objects.
  int GetSize() const { return static_cast<int>(_objectStack.size()); }

 private:
  CreationFunc _customCreationFunc;
  std::vector<T> _objectStack;
  Action _resetAction;
  Action _onetimeInitAction;
};
