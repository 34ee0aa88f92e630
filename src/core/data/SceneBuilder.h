#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/data/FieldContext.h"
#include "core/data/ScenePlan.h"

class Scene;
class SceneNode;
class TypeRegistry;
class World;

/// Turns a ScenePlan into live nodes: first the nodes (in batches, so a big scene can be spread
/// over frames), then in one go the components, their field values and references and the tags.
/// The caller then runs `World::CreatePending` so that every OnCreated/OnEnable sees its data in
/// place. Errors are thrown as DataError; the caller then frees what was built (`DestroyBuilt`,
/// or the whole scene).
class SceneBuilder final : private FieldContext {
 public:
  /// `dataDir` is used to check template paths named in field values.
  SceneBuilder(World& world, ScenePlan plan, std::string dataDir);
  ~SceneBuilder() override;
  SceneBuilder(const SceneBuilder&) = delete;
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  /// Roots go to `scene`, or under `parent` (a node of that scene) when given. Call before
  /// `CreateNodes`.
  void SetTarget(Scene& scene, SceneNode* parent = nullptr);
  /// World position and rotation given to the plan's (single) root before its components exist.
  void SetRootPose(const Vec3& position, const Quat& rotation);
  /// Makes up to `budget` more nodes (no components yet); returns how many it made.
  std::size_t CreateNodes(std::size_t budget);
  bool NodesDone() const { return next_ >= plan_.nodes.size(); }
  std::size_t NodeCount() const { return plan_.nodes.size(); }
  std::size_t CreatedCount() const { return next_; }
  /// Components (attached without their created hooks), values, references and tags. Needs
  /// NodesDone(). Runs no game code.
  void SetValues();
  /// Frees the root nodes made so far, at once (hooks run).
  void DestroyBuilt();
  /// The first root made, or nullptr.
  SceneNode* FirstRoot() const;
  const ScenePlan& Plan() const { return plan_; }
  /// The plan, for handing its documents on once the values are set.
  ScenePlan& MutablePlan() { return plan_; }

 private:
  // FieldContext, answered for the value being written.
  bool Resolve(std::string_view refPath, RefTarget& out, std::string& error) const override;
  const EnumNames* FindEnum(std::type_index type) const override;
  std::string TypeNameOf(std::type_index type) const override;
  const MethodInfo* FindMethod(const Component& c, std::string_view name) const override;
  std::string CheckDataFile(std::string_view relPath) const override;
  [[noreturn]] void LostNodes() const;

  World& world_;
  const TypeRegistry& types_;
  ScenePlan plan_;
  std::string dataDir_;
  Scene* scene_ = nullptr;
  Ref<SceneNode> parent_;
  bool hasParent_ = false;
  std::optional<std::pair<Vec3, Quat>> rootPose_;
  std::size_t next_ = 0;
  std::uint32_t scope_ = 0;
};
