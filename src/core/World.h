#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "core/PhaseHook.h"
#include "core/Random.h"
#include "core/Ref.h"
#include "core/Scheduler.h"
#include "core/Time.h"

class Behaviour;
class Component;
class Scene;
class SceneNode;
class Services;
class TweenService;
class SceneManager;
class TypeRegistry;
class Input;
class UIEventSystem;
class AnimationSystem;
class CameraRigSystem;
class PhysicsWorld;
class SliceWorkerPool;

/// Settings of a new world.
struct WorldConfig {
  std::uint64_t seed = 12345;
};

/// All core state of one running game: scenes and their nodes, clock, scheduler, random numbers,
/// services, tweens, scene management and the type registry. Behaviours reach it through their
/// node. Tests make a fresh one per test. Not copyable; destroying it destroys every object
/// (OnDestroyed hooks run) so every `Ref` and registered `Instance` reads empty afterwards.
class World {
 public:
  explicit World(WorldConfig config = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// Runs one frame of `realSeconds` (NaN, infinite or negative count as 0; clamped to the
  /// clock's maximum, scaled by its time scale) in this order: input, first frames, UI pointer
  /// events, fixed steps (as many as the frame's game time holds: FixedUpdate, physics, physics
  /// waits), Update, frame waits, timed calls, tweens, animation, IK, LateUpdate, camera rig,
  /// render, end-of-frame waits, deferred destructions, scene loading.
  void Step(float realSeconds);

  Time& GetTime() { return time_; }
  const Time& GetTime() const { return time_; }
  Scheduler& GetScheduler() { return scheduler_; }
  Random& GetRandom() { return random_; }
  Services& GetServices() { return *services_; }
  TweenService& Tweens() { return *tweens_; }
  SceneManager& Scenes() { return *scenes_; }
  TypeRegistry& Types() { return *types_; }
  /// Pointer and gyroscope state of the frame. Fed between frames by the app or a test; the
  /// frame replays it to the UI in its input phase and clears it at its end.
  Input& GetInput() { return *input_; }
  const Input& GetInput() const { return *input_; }
  /// Colliders, rigid bodies, ray casts and contact events; stepped once per fixed step.
  PhysicsWorld& Physics() { return *physics_; }
  const PhysicsWorld& Physics() const { return *physics_; }
  /// Pointer routing to the UI elements of this world.
  UIEventSystem& GetUI() { return *ui_; }
  /// Camera rigs of this world, run in the camera-rig phase.
  CameraRigSystem& CameraRigs() { return *cameraRigs_; }
  /// Screen pixels per canvas pixel (set by the app from the window size; 1 headless).
  void SetScreenScale(float screenPixelsPerCanvasPixel) { screenScale_ = screenPixelsPerCanvasPixel; }
  float ScreenScale() const { return screenScale_; }
  /// Size of the screen the world is shown on, in pixels (set by the app from the window or
  /// --size; the 720 × 1280 design resolution until then). Pointer positions are in these pixels.
  void SetScreenSize(Vec2 pixels) { screenSize_ = pixels; }
  Vec2 ScreenSize() const { return screenSize_; }
  /// Whether this run is a tester's (--qa): debug tools such as a level jump may show. Off by
  /// default, so a player never sees them. Set before the scenes that hold them are loaded.
  void SetTesterTools(bool on) { testerTools_ = on; }
  bool TesterTools() const { return testerTools_; }
  /// Animators and clip players, advanced in the animation and IK phases.
  AnimationSystem& Animation() { return *animation_; }
  /// Worker threads of the mesh-slicing service (made on first use; joined with the world).
  SliceWorkerPool& SlicePool();

  /// The scene new nodes go to when none is named. Never null.
  Scene& ActiveScene() const { return *activeScene_; }
  void SetActiveScene(Scene& s) { activeScene_ = &s; }
  /// Scene of the nodes that survive scene changes.
  Scene& PersistentScene() const { return *persistentScene_; }
  /// Creates an empty scene owned by the world (not in the loaded-scene list until added by SceneManager).
  Scene& CreateScene(std::string name, int buildIndex = -1);
  /// Frees a scene and every node in it at once (hooks run). Used by scene unloading.
  void DestroySceneNow(Scene& s);
  const std::vector<std::unique_ptr<Scene>>& AllScenes() const { return scenes_list_; }

  /// New root node in the active scene, or a child of `parent`.
  SceneNode& CreateNode(std::string name, SceneNode* parent = nullptr);
  /// Moves a root node to the persistent scene so that unloading its scene leaves it alive.
  void DontDestroyOnLoad(SceneNode& node);

  /// Marks a node (with its subtree) or a component for destruction at the end of this frame,
  /// or after `delaySeconds` of game time. Destroying twice is harmless.
  void Destroy(Object& obj, float delaySeconds = 0);
  /// Frees a node or component now (hooks run). For scene teardown and tests. Asked while a
  /// hook runs (any behaviour hook, destruction hook, pointer handler or contact callback), it
  /// becomes `Destroy(obj)`: marked at once, freed at the end of the frame, so no hook has its
  /// object (or the walk that called it) freed under it. Routine steps and timed calls free at once.
  void DestroyImmediate(Object& obj);

  /// First active node with this tag, in scene order; nullptr when none.
  SceneNode* FindWithTag(std::string_view tag) const;
  std::vector<SceneNode*> FindAllWithTag(std::string_view tag) const;
  /// `FindAllWithTag` for several tags in one walk of the scenes: entry i lists the nodes of
  /// `tags[i]`, in the same order.
  std::vector<std::vector<SceneNode*>> FindAllWithTags(std::initializer_list<std::string_view> tags) const;
  /// `FindAllWithTag` without a copy, for a tag other than "Untagged" (empty for that one). The
  /// list is the world's own: it holds until the next change of a tag, an activity, a parent or
  /// a destruction of a tagged node, so read it before changing the scene.
  const std::vector<SceneNode*>& TaggedNodes(std::string_view tag) const;

  /// Registers a system callback for a frame phase; called in registration order while the
  /// returned handle lives. One that throws is logged to the debug log and the frame goes on.
  PhaseHook AddPhaseHook(FramePhase phase, std::function<void()> fn);

  /// Runs one hook of `target` (a behaviour hook, pointer handler or contact callback) under the
  /// frame's guard: immediate destructions asked inside it wait for the end of the frame, and an
  /// exception it throws is logged to the debug log with `hook` and the object's name, ending
  /// only that call (the object keeps running). Engine systems call every game hook through it.
  template <class F>
  void RunHook(const Object& target, const char* hook, F&& fn) {
    HookScope scope(*this);
    try {
      std::forward<F>(fn)();
    } catch (...) {
      ReportException(&target, std::string(hook) + " threw", std::current_exception());
    }
  }
  /// Logs `error` as one debug-log error "<Type.>what: message" about `target` (may be null).
  void ReportException(const Object* target, const std::string& what, std::exception_ptr error);
  /// True while a hook or destruction hook runs (immediate frees are deferred).
  bool InHook() const { return hookDepth_ > 0; }

  /// Runs the created hooks (OnCreated, OnEnable) of components attached with create=false,
  /// in attach order. Scene loading calls it once all fields and references are set.
  void CreatePending();

  /// Number of live engine objects (nodes + components) in this world.
  std::size_t LiveObjectCount() const { return liveObjects_; }
  /// Number of registered behaviours.
  std::size_t BehaviourCount() const;

  // Internal: bookkeeping called by SceneNode and Behaviour.
  void RegisterBehaviour(Behaviour& b);
  void UnregisterBehaviour(Behaviour& b);
  void QueueCreate(Component& c);
  /// A marked node left its dying subtree: it is freed at the end of the frame on its own.
  void QueueMarkedNode(SceneNode& node);
  /// The number this world gives a tag text, the same for equal texts (tag searches compare
  /// numbers, not texts); "Untagged" is 0.
  std::uint32_t TagNumber(std::string_view tag);
  /// The answer of a search for tag `number` may have changed (a node took or left the tag, or
  /// one with it changed its activity): the index is made anew before it next answers for it.
  void TagListChanged(std::uint32_t number);
  /// `TagListChanged` for the tag of every tagged node in `node`'s subtree (it moved or left).
  void TaggedSubtreeChanged(const SceneNode& node);
  void ObjectCreated() { ++liveObjects_; }
  void ObjectFreed() { --liveObjects_; }
  /// Runs created/enable hooks for a component attached to an active node.
  void CreateComponent(Component& c);

  /// The hooks every frame walks over the behaviours, in registration order.
  enum class FrameHook : std::uint8_t { FixedUpdate, Update, LateUpdate };

 private:
  /// Raises the hook depth for a scope, however the scope is left.
  struct HookScope {
    explicit HookScope(World& w) : world(w) { ++world.hookDepth_; }
    ~HookScope() { --world.hookDepth_; }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
    World& world;
  };
  struct PendingDestroy {
    Ref<Object> target;
    double at;
  };
  /// Depth first over the active nodes of every scene, in scene order; stops when `visit` says
  /// false. With `taggedOnly` it passes over subtrees in which no node has a tag.
  template <class Visit>
  bool VisitActiveNodes(Visit&& visit, bool taggedOnly = false) const;
  void RunFirstFrames();
  void RunFixedSteps();
  /// Behaviours that may have a frame hook of their own, in registration order; those found to
  /// have none leave (holes until Compact).
  struct FrameHookList {
    std::vector<Behaviour*> members;
    std::size_t holes = 0;
  };
  void ForEachBehaviour(FrameHook hook);
  /// The system callbacks of one phase. A hook removed while its phase runs is only marked
  /// (the running one must stay alive) and swept when the run ends.
  struct PhaseHookList {
    struct Entry {
      std::uint64_t id;
      std::unique_ptr<std::function<void()>> fn;  // own allocation: adding hooks moves no running one
      bool removed = false;
    };
    std::vector<Entry> entries;
    int running = 0;
    bool swept = true;
  };
  std::uint64_t AddHookEntry(FramePhase phase, std::function<void()> fn);
  void RemovePhaseHook(FramePhase phase, std::uint64_t id);
  void RunHooks(FramePhase phase);
  friend class PhaseHook;
  void ProcessDestructions();
  void RunDestructionHooks(Object& obj);
  void FreeObject(Object& obj);
  void Compact();

  // First member, so systems below that hold a PhaseHook can still remove it as they go.
  std::vector<PhaseHookList> hooks_;
  std::uint64_t nextHookId_ = 1;
  Time time_;
  Scheduler scheduler_;
  Random random_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<TweenService> tweens_;
  std::unique_ptr<TypeRegistry> types_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<UIEventSystem> ui_;
  std::unique_ptr<AnimationSystem> animation_;
  std::unique_ptr<CameraRigSystem> cameraRigs_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<SliceWorkerPool> slicePool_;
  float screenScale_ = 1.0f;
  Vec2 screenSize_{720.0f, 1280.0f};
  bool testerTools_ = false;
  std::vector<std::unique_ptr<Scene>> scenes_list_;
  Scene* persistentScene_ = nullptr;
  Scene* activeScene_ = nullptr;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<Behaviour*> behaviours_;
  FrameHookList frameHooks_[3];
  std::vector<Ref<Behaviour>> pendingFirstFrame_;
  std::vector<Ref<Component>> pendingCreate_;
  std::vector<PendingDestroy> destroyQueue_;
  mutable std::vector<SceneNode*> visitStack_;  // reused by VisitActiveNodes (not reentrant)
  std::vector<std::string> tagNames_{"Untagged"};  // index: the tag's number
  static constexpr std::uint32_t kUnknownTag = 0xFFFFFFFFu;
  std::uint32_t FindTagNumber(std::string_view tag) const;  // kUnknownTag for a text no node has had
  // The active tagged nodes of each tag number, in scene order: made by one walk of the scenes
  // when a search finds its tag's list stale (or before the first search), every list at once.
  const std::vector<SceneNode*>& TagIndex(std::uint32_t number) const;
  mutable std::vector<std::vector<SceneNode*>> tagIndex_;
  mutable std::vector<std::uint8_t> staleTags_;  // index: tag number
  const std::vector<SceneNode*> noTaggedNodes_;   // the answer for a tag no node has
  mutable bool tagIndexMade_ = false;
  std::size_t liveObjects_ = 0;
  std::size_t holes_ = 0;
  int hookDepth_ = 0;  // > 0 while hooks or destruction hooks run
  bool tearingDown_ = false;
};
