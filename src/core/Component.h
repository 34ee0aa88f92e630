#pragma once
#include <string>

#include "core/Object.h"

class Behaviour;
class SceneNode;
class World;

/// Something attached to a scene node (behaviours, colliders, renderers…). Owned by its node;
/// created only through `SceneNode::AddComponent`.
class Component : public Object {
 public:
  ~Component() override;
  /// The node this component is attached to; valid for the component's whole life.
  SceneNode& Node() const { return *node_; }
  /// The world of the node.
  World& GetWorld() const;
  /// Registered type name (scene data), or empty for types not in the registry.
  const std::string& TypeName() const { return typeName_; }
  void SetTypeName(std::string n) { typeName_ = std::move(n); }
  /// This component as a behaviour, or nullptr: the same answer as a dynamic_cast, at the cost
  /// of a flag, for the loops that ask every step (defined in Behaviour.h).
  const Behaviour* AsBehaviour() const;
  Behaviour* AsBehaviour();

 protected:
  Component() = default;

 private:
  friend class SceneNode;
  friend class World;
  friend class Behaviour;
  /// Called by World when the node's active-in-hierarchy state or `enabled` may have changed.
  virtual void RefreshActivity() {}
  /// Called by World right before the component is freed.
  virtual void BeforeDestroy() {}
  SceneNode* node_ = nullptr;
  std::string typeName_;
  bool awaitingCreate_ = false;  // attached by scene loading; created by World::CreatePending
  bool isBehaviour_ = false;     // set by Behaviour's constructor
};
