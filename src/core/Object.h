#pragma once
#include <cstdint>
#include <memory>
#include <string>

class World;

/// Shared liveness cell of one engine object; weak handles read it to know the object is gone.
struct ObjectLife {
  bool alive = true;
};

/// Base of everything the scene owns (nodes and components). Not copyable; owned by its
/// scene or parent node through unique_ptr, referred to by everyone else through `Ref<T>`.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// Liveness cell shared with every `Ref` to this object.
  const std::shared_ptr<ObjectLife>& Life() const { return life_; }
  /// Process-unique id, stable for the object's lifetime.
  std::uint64_t InstanceId() const { return id_; }
  /// True once `World::Destroy` has marked the object; it still answers until it is destroyed.
  bool IsMarkedForDestruction() const { return markedForDestruction_; }

 private:
  friend class World;
  std::shared_ptr<ObjectLife> life_;
  std::uint64_t id_;
  bool markedForDestruction_ = false;
};
