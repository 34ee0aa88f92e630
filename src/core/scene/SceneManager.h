#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/PhaseHook.h"
#include "core/Math.h"
#include "core/data/LoadResult.h"
#include "core/data/TemplateCache.h"
#include "core/data/TemplateRef.h"
#include "core/scene/AsyncOperation.h"

class Scene;
class SceneBuilder;
class SceneNode;
struct ScenePlan;
class World;

/// Scene management of one world: the packaged scene list (`<dataDir>/scenes.json`, the main
/// scene first), the list of loaded scenes (position 0 = loaded first), synchronous and additive
/// asynchronous loads spread over frames, asynchronous unloads, the active scene, and object
/// templates instantiated at run time. Owned by World (`world.Scenes()`); main thread only.
///
/// Every data path it reads is relative to the data directory and may not leave it. Every
/// failure (missing or malformed file, unknown type or field, wrong value, dangling reference,
/// template recursion, index out of range) gives one line `file: place: message`, is written to
/// the world's debug log as an error, and leaves nothing half-built behind.
class SceneManager {
 public:
  /// Hooks itself into the world's scene-loading phase.
  explicit SceneManager(World& world);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // Data and the packaged list.
  /// Reads `<dataDir>/scenes.json` (`{"scenes": ["scenes/main.json", ...]}`) and makes `dataDir`
  /// the data directory. Returns "" or the error line; on error the packaged list is empty.
  std::string LoadPackagedList(const std::string& dataDir);
  /// Sets the data directory without a packaged list (tools and tests).
  void SetDataDir(std::string dataDir) { dataDir_ = std::move(dataDir); }
  const std::string& DataDir() const { return dataDir_; }
  /// Number of scenes in the packaged list.
  int PackagedCount() const { return static_cast<int>(packaged_.size()); }
  /// Data-relative file of packaged scene `index`; "" when out of range.
  std::string PackagedPath(int index) const;

  // Loaded scenes.
  /// Number of loaded scenes (scenes still loading and the persistent scene are not counted).
  int LoadedCount() const;
  /// Loaded scene at list position `position` (0 = loaded first); nullptr when out of range.
  Scene* GetLoadedAt(int position) const;
  /// Loads packaged scene `index` now, all in this call (the main scene at start-up). The first
  /// scene loaded becomes the active scene when the active one is not a loaded scene.
  LoadResult<Scene> LoadSceneNow(int index);
  /// Loads any scene file of the data directory now, as a loaded scene with build index
  /// `buildIndex` (tools, tests).
  LoadResult<Scene> LoadSceneFileNow(const std::string& relPath, int buildIndex = -1);
  /// Starts an additive load of packaged scene `index`, beside the loaded ones. It advances in
  /// the scene-loading phase: file read and checked on the first frame, nodes made over the next
  /// frames (`NodesPerFrame` at most each), then components, values and references set and their
  /// created hooks run in one more frame, after which it is done. Never done within this call
  /// unless it failed at once (index out of range). Like LoadSceneNow it becomes the active
  /// scene only when the active one is not a loaded scene.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);
  /// Starts unloading a loaded scene: in the next scene-loading phase its nodes are freed (hooks
  /// run; nodes moved to the persistent scene survive) and it leaves the loaded list. Asking
  /// again for a scene already being unloaded returns the same operation.
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene& scene);
  /// Same, for a pointer (an operation failed at once when null).
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);
  /// Unloads the first loaded scene whose build index is `index`; an operation failed at once
  /// when none is loaded or the index is out of range.
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(int index);
  /// Makes a scene the one new nodes go to. False (nothing changes) for the persistent scene or
  /// a scene the world does not hold.
  bool SetActiveScene(Scene& scene);
  /// The world's active scene.
  Scene& ActiveScene() const;
  /// Nodes created per frame by asynchronous loads (default 2000, at least 1).
  void SetNodesPerFrame(std::size_t n) { nodesPerFrame_ = n ? n : 1; }
  std::size_t NodesPerFrame() const { return nodesPerFrame_; }
  /// Number of loads and unloads not done yet.
  std::size_t PendingCount() const { return jobs_.size(); }

  // Object templates.
  /// Copies a template (`{"node": {...}}`) into `scene` as a new root, or as a child of
  /// `parent` (whose scene then wins), with its components' created hooks run before returning.
  /// The template file is read once and kept.
  LoadResult<SceneNode> Instantiate(const TemplateRef& ref, Scene& scene, SceneNode* parent = nullptr);
  /// Same, placing the new node at a world position and rotation before its hooks run.
  LoadResult<SceneNode> Instantiate(const TemplateRef& ref, Scene& scene, const Vec3& position,
                                    const Quat& rotation, SceneNode* parent = nullptr);
  /// Number of asynchronous scene loads that failed so far (any reason); the app ends a run
  /// whose level could not be loaded.
  std::size_t FailedLoads() const { return failedLoads_; }

  /// Parsed template files kept so far.
  std::size_t CachedTemplateCount() const { return templates_.Size(); }
  void ClearTemplateCache() { templates_.Clear(); }

 private:
  struct Job;
  void Advance();
  void StepLoad(Job& job, std::size_t& budget);
  void StepUnload(Job& job);
  std::shared_ptr<AsyncOperation> FailedOp(std::string error);
  std::string PlanScene(const std::string& relPath, ScenePlan& plan, std::string& sceneName);
  Scene* FindScene(std::uint64_t id) const;
  void AddLoaded(Scene& scene);
  void Retire(SceneBuilder& builder);
  void Forget(const Scene& scene);
  LoadResult<SceneNode> InstantiateImpl(const TemplateRef& ref, Scene& scene, SceneNode* parent,
                                        const Vec3* position, const Quat* rotation);
  std::string Report(std::string error);
  void FailLoad(Job& job, std::string error);

  World& world_;
  std::string dataDir_;
  std::vector<std::string> packaged_;
  mutable std::vector<std::uint64_t> loaded_;  // scene ids, in load order
  std::vector<std::unique_ptr<Job>> jobs_;
  std::vector<std::weak_ptr<AsyncOperation>> loadOps_;  // finished loads that name a scene
  TemplateCache templates_;
  // Parsed documents of finished loads, freed in the next scene-loading phase: freeing a big
  // document costs about half as much as parsing it, and the last load step is the heaviest.
  std::vector<std::shared_ptr<const nlohmann::json>> retired_;
  std::size_t nodesPerFrame_ = 2000;
  std::size_t failedLoads_ = 0;
  bool advancing_ = false;
  PhaseHook advanceHook_;
};
