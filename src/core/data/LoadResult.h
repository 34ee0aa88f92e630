#pragma once
#include <string>

/// Outcome of a synchronous scene-data operation: the object made, or the one-line error
/// (`file: place: message`) and nullptr. The object is owned by its scene, never by the result.
template <class T>
struct LoadResult {
  T* value = nullptr;
  std::string error;

  explicit operator bool() const { return value != nullptr; }
  T* operator->() const { return value; }
  T& operator*() const { return *value; }
};
