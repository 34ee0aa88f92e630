#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"

class SceneNode;
class World;

/// One loaded scene: a list of root nodes it owns. Owned by World. The persistent scene holds
/// the nodes marked to survive scene changes.
class Scene {
 public:
  Scene(World& world, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  /// Position in the packaged scene list, or -1 for scenes made in code and the persistent scene.
  int BuildIndex() const { return buildIndex_; }
  /// Data file it was loaded from (empty for scenes made in code).
  const std::string& Path() const { return path_; }
  void SetPath(std::string p) { path_ = std::move(p); }
  /// True once every node of the scene has been created.
  bool IsLoaded() const { return loaded_; }
  void SetLoaded(bool l) { loaded_ = l; }
  /// Process-unique id of this scene.
  std::uint64_t Id() const { return id_; }

  /// New root node at the origin.
  SceneNode& CreateRoot(std::string name);
  const std::vector<std::unique_ptr<SceneNode>>& Roots() const { return roots_; }
  /// Root node by name, or nullptr.
  SceneNode* FindRoot(const std::string& name) const;
  World& GetWorld() const { return *world_; }

 private:
  friend class SceneNode;
  friend class World;
  World* world_;
  std::string name_;
  std::string path_;
  int buildIndex_;
  bool loaded_ = true;
  std::uint64_t id_;
  std::vector<std::unique_ptr<SceneNode>> roots_;
};
