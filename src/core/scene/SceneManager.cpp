/*
 * Loads, unloads and instantiates scene content for one world, either within a call or step by
 * step from a job queue worked in the scene-loading phase. Both ways take the same path: a planner
 * turns JSON into a plan, and a builder makes the nodes and then sets their values. Only after
 * that does a scene join the loaded list and have its pending hooks run. Scenes are remembered by
 * id and looked up again after hooks, since a hook may destroy the scene. Errors met on the way
 * are logged and handed to the caller as the same line.
 */
#include "core/scene/SceneManager.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/DataError.h"
#include "core/data/DataPath.h"
#include "core/data/FieldCodec.h"
#include "core/data/JsonFile.h"
#include "core/data/SceneBuilder.h"
#include "core/data/ScenePlan.h"
#include "core/data/ScenePlanner.h"
#include "core/services/Services.h"

namespace {
constexpr const char* kNoDataDir = "no data directory set (LoadPackagedList or SetDataDir first)";
}

// One queued operation. A load moves through the stages in order and gets its sceneId when Read
// has made the scene; an unload has its sceneId from the start and uses neither stage nor builder.
// The builder is kept here because making the nodes may take several frames.
struct SceneManager::Job {
  enum class Kind { Load, Unload };
  enum class Stage { Read, Nodes, Values };
  Kind kind = Kind::Load;
  Stage stage = Stage::Read;
  std::shared_ptr<AsyncOperation> op = std::make_shared<AsyncOperation>();
  int buildIndex = -1;
  std::string relPath;
  std::unique_ptr<SceneBuilder> builder;
  std::uint64_t sceneId = 0;
};

SceneManager::SceneManager(World& world) : world_(world) {
  // The callback holds this, so the manager must stay at the same address while the hook is
  // attached.
  advanceHook_ = world_.AddPhaseHook(FramePhase::SceneLoading, [this] { Advance(); });
}

// Waiters may keep operations longer than the manager lives. Unfinished ones are failed so that
// they count as done, and finished loads give up their raw scene pointer.
SceneManager::~SceneManager() {
  for (auto& job : jobs_)
    if (!job->op->IsDone()) job->op->Fail("the world ended before the scene operation finished");
  for (auto& w : loadOps_)
    if (auto op = w.lock()) op->ForgetScene();
}

std::string SceneManager::Report(std::string error) {
  world_.GetServices().Log().Error(error);
  return error;
}

// The steps of an asynchronous load fail through here so that the failure is counted.
// LoadSceneAsync counts a bad index itself, as it has no job at that point.
void SceneManager::FailLoad(Job& job, std::string error) {
  ++failedLoads_;
  job.op->Fail(Report(std::move(error)));
}

std::shared_ptr<AsyncOperation> SceneManager::FailedOp(std::string error) {
  auto op = std::make_shared<AsyncOperation>();
  op->Fail(Report(std::move(error)));
  return op;
}

// ---------------------------------------------------------------------------------------------
// Packaged list

std::string SceneManager::LoadPackagedList(const std::string& dataDir) {
  dataDir_ = dataDir;
  packaged_.clear();
  const std::string file = DataPath::Join(dataDir, "scenes.json");
  std::shared_ptr<const nlohmann::json> doc;
  try {
    doc = JsonFile::Read(file);
  } catch (const DataError& e) {
    return Report(e.Line());
  }
  const auto& j = *doc;
  if (!j.is_object() || !j.contains("scenes"))
    return Report(DataError(file, "", "expected {\"scenes\": [\"scenes/main.json\", ...]}").Line());
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "scenes")
      return Report(DataError(file, "/" + it.key(), "unknown key \"" + it.key() + "\"").Line());
  const auto& list = j["scenes"];
  if (!list.is_array() || list.empty())
    return Report(DataError(file, "/scenes", "expected a non-empty list of scene files, got " +
                                                 field_codec::Describe(list)).Line());
  // Gathered in a local and moved in only at the end, so an error in the third entry does not
  // leave the first two behind.
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Place of the entry for the error line: the third one is "/scenes/2".
    const std::string place = "/scenes/" + std::to_string(i);
    if (!list[i].is_string())
      return Report(DataError(file, place, "expected a scene file path, got " + field_codec::Describe(list[i])).Line());
    const auto& rel = list[i].get_ref<const std::string&>();
    const std::string problem = DataPath::CheckFile(dataDir, rel);
    if (!problem.empty()) return Report(DataError(file, place, problem).Line());
    paths.push_back(rel);
  }
  packaged_ = std::move(paths);
  return {};
}

std::string SceneManager::PackagedPath(int index) const {
  if (index < 0 || index >= PackagedCount()) return {};
  return packaged_[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------------
// Loaded list

Scene* SceneManager::FindScene(std::uint64_t id) const {
  for (auto& s : world_.AllScenes())
    if (s->Id() == id) return s.get();
  return nullptr;
}

int SceneManager::LoadedCount() const {
  // A scene freed behind our back (World::DestroySceneNow) simply drops out of the list.
  std::erase_if(loaded_, [&](std::uint64_t id) { return FindScene(id) == nullptr; });
  return static_cast<int>(loaded_.size());
}

Scene* SceneManager::GetLoadedAt(int position) const {
  // LoadedCount drops freed ids first, so positions close up before the check: with ids 4, 7, 9
  // and 7 freed, position 1 is 9.
  if (position < 0 || position >= LoadedCount()) return nullptr;
  return FindScene(loaded_[static_cast<std::size_t>(position)]);
}

void SceneManager::AddLoaded(Scene& scene) {
  const Scene& active = world_.ActiveScene();
  // Worked out before the new id is added, so the answer is about scenes loaded earlier.
  const bool activeIsLoaded = std::find(loaded_.begin(), loaded_.end(), active.Id()) != loaded_.end();
  loaded_.push_back(scene.Id());
  scene.SetLoaded(true);
  // Until some scene is loaded the world's placeholder scene is the active one; the first scene
  // loaded takes over, so objects made by its hooks land in it.
  if (!activeIsLoaded) world_.SetActiveScene(scene);
}

// Clears the pointer in finished loads that name the scene, so operations still held return null
// instead of a dangling pointer; expired entries go in the same pass. Must run before the scene is
// destroyed, as it reads the scene's id.
void SceneManager::Forget(const Scene& scene) {
  std::erase(loaded_, scene.Id());
  std::erase_if(loadOps_, [&](const std::weak_ptr<AsyncOperation>& w) {
    auto op = w.lock();
    if (!op) return true;
    if (op->GetScene() == &scene) {
      op->ForgetScene();
      return true;
    }
    return false;
  });
}

bool SceneManager::SetActiveScene(Scene& scene) {
  if (&scene == &world_.PersistentScene()) return false;
  // Asks the world and not the loaded list, so a scene still loading is accepted too.
  if (!FindScene(scene.Id())) return false;
  world_.SetActiveScene(scene);
  return true;
}

Scene& SceneManager::ActiveScene() const { return world_.ActiveScene(); }

// ---------------------------------------------------------------------------------------------
// Loading

std::string SceneManager::PlanScene(const std::string& relPath, ScenePlan& plan,
                                    std::string& sceneName) {
  if (dataDir_.empty()) return kNoDataDir;
  const std::string file = DataPath::Join(dataDir_, relPath);
  try {
    // Checked before the file is opened; a problem is thrown so that it leaves through the same
    // handler as a read error.
    const std::string problem = DataPath::Check(relPath);
    if (!problem.empty()) throw DataError(relPath, "", problem);
    auto doc = JsonFile::Read(file);
    ScenePlanner planner(world_.Types(), templates_, dataDir_, plan);
    planner.AddScene(std::move(doc), file);
  } catch (const DataError& e) {
    return e.Line();
  } catch (const std::exception& e) {
    // Other exceptions do not carry a file name, so it is added here.
    return DataError(file, "", e.what()).Line();
  }
  // Without a name in the data, "scenes/main.json" gives "main".
  sceneName = plan.name.empty() ? std::filesystem::path(relPath).stem().string() : plan.name;
  return {};
}

LoadResult<Scene> SceneManager::LoadSceneNow(int index) {
  if (index < 0 || index >= PackagedCount())
    return {nullptr, Report("LoadSceneNow: scene index " + std::to_string(index) +
                            " is out of range (the packaged list has " +
                            std::to_string(PackagedCount()) + " scenes)")};
  return LoadSceneFileNow(packaged_[static_cast<std::size_t>(index)], index);
}

LoadResult<Scene> SceneManager::LoadSceneFileNow(const std::string& relPath, int buildIndex) {
  ScenePlan plan;
  std::string name;
  std::string error = PlanScene(relPath, plan, name);
  if (!error.empty()) return {nullptr, Report(std::move(error))};
  Scene& scene = world_.CreateScene(name, buildIndex);
  scene.SetPath(relPath);
  scene.SetLoaded(false);
  // Kept because the hooks run below may destroy the scene, after which the reference must not be
  // touched.
  const std::uint64_t id = scene.Id();
  SceneBuilder builder(world_, std::move(plan), dataDir_);
  builder.SetTarget(scene);
  try {
    // The largest size_t lifts the node limit that asynchronous loads work under.
    builder.CreateNodes(std::numeric_limits<std::size_t>::max());
    builder.SetValues();
  } catch (const std::exception& e) {
    world_.DestroySceneNow(scene);
    return {nullptr, Report(e.what())};
  }
  Retire(builder);
  // Joins the loaded list before the hooks run, so that they already find this scene in it.
  AddLoaded(scene);
  world_.CreatePending();
  Scene* alive = FindScene(id);
  if (!alive) return {nullptr, Report(DataPath::Join(dataDir_, relPath) + ": scene destroyed by its own hooks while loading")};
  return {alive, {}};
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index) {
  if (index < 0 || index >= PackagedCount()) {
    ++failedLoads_;
    return FailedOp("LoadSceneAsync: scene index " + std::to_string(index) +
                    " is out of range (the packaged list has " + std::to_string(PackagedCount()) +
                    " scenes)");
  }
  auto job = std::make_unique<Job>();
  job->kind = Job::Kind::Load;
  job->buildIndex = index;
  // Copied, so a packaged list read later does not change the path this job loads.
  job->relPath = packaged_[static_cast<std::size_t>(index)];
  auto op = job->op;
  jobs_.push_back(std::move(job));
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
  if (!scene) return FailedOp("UnloadSceneAsync: no scene given");
  return UnloadSceneAsync(*scene);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene& scene) {
  if (&scene == &world_.PersistentScene())
    return FailedOp("UnloadSceneAsync: the persistent scene cannot be unloaded");
  for (auto& job : jobs_)
    if (job->kind == Job::Kind::Unload && job->sceneId == scene.Id()) return job->op;
  LoadedCount();  // drop scenes freed elsewhere
  // A scene still loading is not in the list yet, so asking to unload it fails here.
  if (std::find(loaded_.begin(), loaded_.end(), scene.Id()) == loaded_.end())
    return FailedOp("UnloadSceneAsync: scene \"" + scene.Name() + "\" is not loaded");
  auto job = std::make_unique<Job>();
  job->kind = Job::Kind::Unload;
  job->sceneId = scene.Id();
  job->buildIndex = scene.BuildIndex();
  auto op = job->op;
  jobs_.push_back(std::move(job));
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(int index) {
  if (index < 0 || index >= PackagedCount())
    return FailedOp("UnloadSceneAsync: scene index " + std::to_string(index) +
                    " is out of range (the packaged list has " + std::to_string(PackagedCount()) +
                    " scenes)");
  std::shared_ptr<AsyncOperation> pending;
  // Several loaded copies of one packaged scene go one per call, oldest first. With two copies and
  // no phase in between, the first call queues the first copy, the second call the second, and a
  // third gets the first copy's operation back.
  for (int i = 0; i < LoadedCount(); ++i) {
    Scene* s = GetLoadedAt(i);
    if (!s || s->BuildIndex() != index) continue;
    auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](auto& j) {
      return j->kind == Job::Kind::Unload && j->sceneId == s->Id();
    });
    if (it == jobs_.end()) return UnloadSceneAsync(*s);
    if (!pending) pending = (*it)->op;
  }
  if (pending) return pending;
  return FailedOp("UnloadSceneAsync: packaged scene " + std::to_string(index) + " (" +
                  PackagedPath(index) + ") is not loaded");
}

// Takes the documents out of the plan, so the builder must be finished with them.
void SceneManager::Retire(SceneBuilder& builder) {
  auto& docs = builder.MutablePlan().docs;
  for (auto& d : docs) retired_.push_back(std::move(d));
  docs.clear();
}

void SceneManager::Advance() {
  // If a step leads back here, the nested call must not erase jobs that the outer loop is still
  // walking.
  if (advancing_) return;
  advancing_ = true;
  retired_.clear();
  // One budget for all loads of this pass: earlier jobs draw on it first, later ones get what is
  // left.
  std::size_t budget = nodesPerFrame_;
  // Operations started by hooks during this pass wait for the next frame.
  const std::size_t count = jobs_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Refers to the Job itself and not to its slot, so it stays valid when a hook queues another
    // job and the vector reallocates.
    Job& job = *jobs_[i];
    if (job.op->IsDone()) continue;
    if (job.kind == Job::Kind::Unload) {
      StepUnload(job);
    } else {
      StepLoad(job, budget);
    }
  }
  // Erased only after the loop, which goes by index.
  std::erase_if(jobs_, [](const std::unique_ptr<Job>& j) { return j->op->IsDone(); });
  advancing_ = false;
}

void SceneManager::StepUnload(Job& job) {
  Scene* scene = FindScene(job.sceneId);
  if (!scene) {
    job.op->Fail(Report("UnloadSceneAsync: the scene was already freed"));
    return;
  }
  // Comes before the search below, so the scene's id has left loaded_ and it cannot be picked as
  // its own successor.
  Forget(*scene);
  // Hand the active role to another loaded scene rather than to whatever the world picks.
  if (&world_.ActiveScene() == scene) {
    for (std::uint64_t id : loaded_)
      if (Scene* other = FindScene(id)) {
        world_.SetActiveScene(*other);
        break;
      }
  }
  world_.DestroySceneNow(*scene);
  job.op->Succeed(nullptr);
}

// Runs one stage per call, so a load takes at least three passes, even for a scene without nodes.
// The later stages find the scene by id each time, because it may have been freed between frames.
void SceneManager::StepLoad(Job& job, std::size_t& budget) {
  const std::string file = DataPath::Join(dataDir_, job.relPath);
  switch (job.stage) {
    case Job::Stage::Read: {
      ScenePlan plan;
      std::string name;
      std::string error = PlanScene(job.relPath, plan, name);
      if (!error.empty()) {
        FailLoad(job, std::move(error));
        return;
      }
      Scene& scene = world_.CreateScene(name, job.buildIndex);
      scene.SetPath(job.relPath);
      scene.SetLoaded(false);
      job.sceneId = scene.Id();
      job.builder = std::make_unique<SceneBuilder>(world_, std::move(plan), dataDir_);
      job.builder->SetTarget(scene);
      job.stage = Job::Stage::Nodes;
      job.op->SetProgress(0.1f);
      return;
    }
    case Job::Stage::Nodes: {
      Scene* scene = FindScene(job.sceneId);
      if (!scene) {
        FailLoad(job, file + ": scene freed while it was loading");
        return;
      }
      try {
        // The count returned must not exceed the budget passed in, or the unsigned value would
        // wrap round to a huge one.
        budget -= job.builder->CreateNodes(budget);
      } catch (const std::exception& e) {
        world_.DestroySceneNow(*scene);
        FailLoad(job, e.what());
        return;
      }
      const std::size_t total = job.builder->NodeCount();
      // A scene without nodes counts as complete, which avoids dividing by zero. With 2000 of 5000
      // nodes made, part is 0.4 and progress 0.42.
      const float part = total ? static_cast<float>(job.builder->CreatedCount()) / static_cast<float>(total) : 1.0f;
      job.op->SetProgress(0.1f + 0.8f * part);
      if (job.builder->NodesDone()) job.stage = Job::Stage::Values;
      return;
    }
    case Job::Stage::Values: {
      Scene* scene = FindScene(job.sceneId);
      if (!scene) {
        FailLoad(job, file + ": scene freed while it was loading");
        return;
      }
      try {
        job.builder->SetValues();
      } catch (const std::exception& e) {
        world_.DestroySceneNow(*scene);
        FailLoad(job, e.what());
        return;
      }
      // Moves the documents out first, as the reset below would otherwise let go of them in this
      // step.
      Retire(*job.builder);
      job.builder.reset();
      AddLoaded(*scene);
      world_.CreatePending();
      scene = FindScene(job.sceneId);
      if (!scene) {
        FailLoad(job, file + ": scene destroyed by its own hooks while loading");
        return;
      }
      job.op->Succeed(scene);
      // Remembered so that Forget can clear the scene pointer when the scene is unloaded.
      loadOps_.push_back(job.op);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Templates

LoadResult<SceneNode> SceneManager::Instantiate(const TemplateRef& ref, Scene& scene, SceneNode* parent) {
  return InstantiateImpl(ref, scene, parent, nullptr, nullptr);
}

LoadResult<SceneNode> SceneManager::Instantiate(const TemplateRef& ref, Scene& scene,
                                                const Vec3& position, const Quat& rotation,
                                                SceneNode* parent) {
  return InstantiateImpl(ref, scene, parent, &position, &rotation);
}

LoadResult<SceneNode> SceneManager::InstantiateImpl(const TemplateRef& ref, Scene& scene,
                                                    SceneNode* parent, const Vec3* position,
                                                    const Quat* rotation) {
  if (ref.Empty()) return {nullptr, Report("Instantiate: empty template reference")};
  if (dataDir_.empty()) return {nullptr, Report(std::string("Instantiate: ") + kNoDataDir)};
  ScenePlan plan;
  try {
    ScenePlanner planner(world_.Types(), templates_, dataDir_, plan);
    planner.AddTemplate(ref.path);
  } catch (const std::exception& e) {
    return {nullptr, Report(e.what())};
  }
  SceneBuilder builder(world_, std::move(plan), dataDir_);
  builder.SetTarget(parent ? parent->GetScene() : scene, parent);
  // The two pointers are given together or not at all; without them the root keeps the pose the
  // builder gives it.
  if (position && rotation) builder.SetRootPose(*position, *rotation);
  try {
    builder.CreateNodes(std::numeric_limits<std::size_t>::max());
    builder.SetValues();
  } catch (const std::exception& e) {
    // The target scene holds other content, so only what this builder made is removed; a failed
    // scene load destroys its whole scene instead.
    builder.DestroyBuilt();
    return {nullptr, Report(e.what())};
  }
  // Taken before the hooks run: if one of them destroys the node, the Ref tests false, where a raw
  // pointer would dangle.
  Ref<SceneNode> root(builder.FirstRoot());
  world_.CreatePending();
  if (!root) return {nullptr, Report(DataPath::Join(dataDir_, ref.path) + ": instance destroyed by its own hooks")};
  return {root.Get(), {}};
}
