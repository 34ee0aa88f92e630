#include "core/World.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <unordered_set>

#include "core/Behaviour.h"
#include "core/Scene.h"
#include "core/animation/AnimationSystem.h"
#include "core/SceneNode.h"
#include "core/camera/CameraRigSystem.h"
#include "core/data/TypeRegistry.h"
#include "core/input/Input.h"
#include "core/physics/PhysicsWorld.h"
#include "core/ui/UIEventSystem.h"
#include "core/scene/SceneManager.h"
#include "core/slicing/SliceWorkerPool.h"
#include "core/services/Services.h"
#include "core/tween/TweenService.h"

namespace {
constexpr double kFixedEpsilon = 1e-7;
}  // namespace

World::World(WorldConfig config)
    : hooks_(static_cast<std::size_t>(FramePhase::SceneLoading) + 1),
      scheduler_(time_),
      random_(config.seed),
      services_(std::make_unique<Services>()),
      tweens_(std::make_unique<TweenService>(*this)),
      types_(std::make_unique<TypeRegistry>()),
      input_(std::make_unique<Input>()) {
  scheduler_.SetErrorHandler([this](const Object* host, const std::string& what,
                                    std::exception_ptr error) { ReportException(host, what, error); });
  persistentScene_ = &CreateScene("DontDestroyOnLoad");
  activeScene_ = &CreateScene("Untitled");
  ui_ = std::make_unique<UIEventSystem>(*this);
  animation_ = std::make_unique<AnimationSystem>(*this);
  scenes_ = std::make_unique<SceneManager>(*this);
  cameraRigs_ = std::make_unique<CameraRigSystem>(*this);
  AddHookEntry(FramePhase::CameraRig, [this] { cameraRigs_->Update(); });
  physics_ = std::make_unique<PhysicsWorld>(*this);
  AddHookEntry(FramePhase::Physics, [this] { physics_->Step(time_.FixedDeltaTime()); });
}

SliceWorkerPool& World::SlicePool() {
  if (!slicePool_) slicePool_ = std::make_unique<SliceWorkerPool>();
  return *slicePool_;
}

World::~World() {
  tearingDown_ = true;
  // Free every node with its hooks while services, tweens and the scheduler still exist.
  for (int guard = 0; guard < 16; ++guard) {
    bool any = false;
    for (auto& s : scenes_list_) {
      while (!s->roots_.empty()) {
        any = true;
        FreeObject(*s->roots_.back());
      }
    }
    if (!any) break;
  }
  scenes_.reset();
  ui_.reset();
  animation_.reset();
  pendingFirstFrame_.clear();
  pendingCreate_.clear();
  destroyQueue_.clear();
}

Scene& World::CreateScene(std::string name, int buildIndex) {
  scenes_list_.push_back(std::make_unique<Scene>(*this, std::move(name), buildIndex));
  return *scenes_list_.back();
}

void World::DestroySceneNow(Scene& s) {
  while (!s.roots_.empty()) FreeObject(*s.roots_.back());
  if (&s == persistentScene_) return;
  if (activeScene_ == &s) {
    activeScene_ = nullptr;
    for (auto& other : scenes_list_)
      if (other.get() != &s && other.get() != persistentScene_) {
        activeScene_ = other.get();
        break;
      }
  }
  std::erase_if(scenes_list_, [&](auto& p) { return p.get() == &s; });
  if (!activeScene_) activeScene_ = &CreateScene("Untitled");
}

SceneNode& World::CreateNode(std::string name, SceneNode* parent) {
  if (parent) return parent->CreateChild(std::move(name));
  return activeScene_->CreateRoot(std::move(name));
}

void World::DontDestroyOnLoad(SceneNode& node) {
  if (node.Parent() || &node.GetScene() == persistentScene_) return;
  auto self = node.DetachFromOwner();
  node.SetSceneRecursive(*persistentScene_);
  persistentScene_->roots_.push_back(std::move(self));
}

void World::Destroy(Object& obj, float delaySeconds) {
  if (tearingDown_) return;
  if (delaySeconds <= 0) {
    if (obj.markedForDestruction_) return;
    // A marked node takes its subtree with it: none of it counts as live any more.
    std::vector<Object*> stack{&obj};
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      o->markedForDestruction_ = true;
      if (auto* node = dynamic_cast<SceneNode*>(o)) {
        for (auto& c : node->Components()) stack.push_back(c.get());
        for (auto& ch : node->Children()) stack.push_back(ch.get());
      }
    }
  }
  destroyQueue_.push_back({Ref<Object>(&obj), time_.TimeSinceStart() + std::max(0.0f, delaySeconds)});
}

void World::DestroyImmediate(Object& obj) {
  // From inside a hook an immediate free could pull memory out from under the hook that is
  // running (or the walk that called it); it becomes a destruction at the end of this frame.
  if (hookDepth_ > 0) {
    Destroy(obj);
    return;
  }
  FreeObject(obj);
}

void World::QueueMarkedNode(SceneNode& node) {
  if (tearingDown_ || !node.IsMarkedForDestruction()) return;
  destroyQueue_.push_back({Ref<Object>(&node), time_.TimeSinceStart()});
}

void World::ReportException(const Object* target, const std::string& what, std::exception_ptr error) {
  std::string message = what;
  if (const auto* c = dynamic_cast<const Component*>(target); c && !c->TypeName().empty())
    message = c->TypeName() + "." + message;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    message += std::string(": ") + e.what();
  } catch (...) {
    message += ": unknown exception";
  }
  services_->Log().Error(std::move(message), target);
}

namespace {
void CollectComponents(SceneNode& n, std::vector<Ref<Component>>& out) {
  for (auto& c : n.Components()) out.emplace_back(c.get());
  for (auto& ch : n.Children()) CollectComponents(*ch, out);
}
}  // namespace

void World::RunDestructionHooks(Object& obj) {
  HookScope scope(*this);
  Ref<Object> target(&obj);
  if (auto* node = dynamic_cast<SceneNode*>(&obj)) {
    // Hooks first, over the whole subtree, then the memory in one go. Hooks may add nodes or
    // components below the dying node; they are walked again until every one had its hooks.
    std::unordered_set<const Component*> hooked;
    for (int pass = 0; pass < 64 && target; ++pass) {
      std::vector<Ref<Component>> todo;
      CollectComponents(*node, todo);
      std::erase_if(todo, [&](const Ref<Component>& c) { return hooked.contains(c.Get()); });
      if (todo.empty()) break;
      for (auto& r : todo) {
        Component* c = r.Get();
        if (!c) continue;
        hooked.insert(c);
        c->markedForDestruction_ = true;
        c->Node().markedForDestruction_ = true;
        c->BeforeDestroy();
      }
    }
  } else if (auto* comp = dynamic_cast<Component*>(&obj)) {
    comp->markedForDestruction_ = true;
    comp->BeforeDestroy();
  }
}

void World::FreeObject(Object& obj) {
  Ref<Object> target(&obj);
  RunDestructionHooks(obj);
  if (!target) return;
  if (auto* node = dynamic_cast<SceneNode*>(&obj)) {
    std::vector<SceneNode*> stack{node};
    while (!stack.empty()) {  // nodes made by hooks are marked too
      SceneNode* n = stack.back();
      stack.pop_back();
      n->markedForDestruction_ = true;
      for (auto& ch : n->children_) stack.push_back(ch.get());
    }
    auto owned = node->DetachFromOwner();
    owned.reset();
    return;
  }
  auto* comp = static_cast<Component*>(&obj);
  auto& list = comp->node_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == comp; });
  if (it != list.end()) {
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
  }
}

void World::ProcessDestructions() {
  for (int pass = 0; pass < 64 && !destroyQueue_.empty(); ++pass) {
    const double now = time_.TimeSinceStart() + 1e-6;
    // Most frames hold only destructions that are not due yet: then there is nothing to split.
    auto isDue = [now](const PendingDestroy& d) { return d.at <= now; };
    if (std::none_of(destroyQueue_.begin(), destroyQueue_.end(), isDue)) break;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& d : destroyQueue_) (isDue(d) ? due : later).push_back(std::move(d));
    destroyQueue_ = std::move(later);
    for (auto& d : due)
      if (Object* o = d.target.Get()) FreeObject(*o);
  }
}

template <class Visit>
bool World::VisitActiveNodes(Visit&& visit, bool taggedOnly) const {
  // `visit` only reads, so one stack serves every walk, and a node can be judged when pushed.
  std::vector<SceneNode*>& stack = visitStack_;
  auto push = [&](const std::vector<std::unique_ptr<SceneNode>>& nodes) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
      if ((*it)->ActiveInHierarchy() && !(taggedOnly && (*it)->taggedInSubtree_ == 0)) stack.push_back(it->get());
  };
  for (auto& s : scenes_list_) {
    stack.clear();
    push(s->roots_);
    while (!stack.empty()) {
      SceneNode* n = stack.back();
      stack.pop_back();
      if (!visit(*n)) return false;
      push(n->children_);
    }
  }
  return true;
}

std::uint32_t World::FindTagNumber(std::string_view tag) const {
  for (std::size_t i = 0; i < tagNames_.size(); ++i)
    if (tagNames_[i] == tag) return static_cast<std::uint32_t>(i);
  return kUnknownTag;
}

std::uint32_t World::TagNumber(std::string_view tag) {
  const std::uint32_t known = FindTagNumber(tag);
  if (known != kUnknownTag) return known;
  tagNames_.emplace_back(tag);
  return static_cast<std::uint32_t>(tagNames_.size() - 1);
}

void World::TagListChanged(std::uint32_t number) {
  if (number == 0) return;  // "Untagged" is never answered from the index
  if (number >= staleTags_.size()) staleTags_.resize(tagNames_.size());
  staleTags_[number] = 1;
}

void World::TaggedSubtreeChanged(const SceneNode& node) {
  TagListChanged(node.tagNumber_);
  for (auto& child : node.children_)
    if (child->taggedInSubtree_ > 0) TaggedSubtreeChanged(*child);
}

const std::vector<SceneNode*>& World::TagIndex(std::uint32_t number) const {
  if (!tagIndexMade_ || (number < staleTags_.size() && staleTags_[number])) {
    tagIndex_.resize(tagNames_.size());
    for (auto& list : tagIndex_) list.clear();
    VisitActiveNodes(
        [&](SceneNode& n) {
          if (n.tagNumber_ != 0) tagIndex_[n.tagNumber_].push_back(&n);
          return true;
        },
        true);
    std::fill(staleTags_.begin(), staleTags_.end(), 0);
    tagIndexMade_ = true;
  }
  // A number given out after the walk (TagNumber without a SetTag) has no node yet.
  return number < tagIndex_.size() ? tagIndex_[number] : noTaggedNodes_;
}

const std::vector<SceneNode*>& World::TaggedNodes(std::string_view tag) const {
  // Unknown texts are out of the index's range, and its list of "Untagged" stays empty.
  return TagIndex(FindTagNumber(tag));
}

SceneNode* World::FindWithTag(std::string_view tag) const {
  const std::uint32_t number = FindTagNumber(tag);
  SceneNode* found = nullptr;
  if (number == kUnknownTag) return found;
  if (number != 0) {
    const auto& list = TagIndex(number);
    return list.empty() ? nullptr : list.front();
  }
  VisitActiveNodes([&](SceneNode& n) {
    if (n.tagNumber_ == number) found = &n;
    return found == nullptr;
  });
  return found;
}

std::vector<SceneNode*> World::FindAllWithTag(std::string_view tag) const {
  return std::move(FindAllWithTags({tag})[0]);
}

std::vector<std::vector<SceneNode*>> World::FindAllWithTags(std::initializer_list<std::string_view> tags) const {
  std::vector<std::vector<SceneNode*>> out(tags.size());
  std::vector<std::uint32_t> numbers;
  numbers.reserve(tags.size());
  for (std::string_view t : tags) numbers.push_back(FindTagNumber(t));
  if (std::find(numbers.begin(), numbers.end(), 0u) == numbers.end()) {
    for (std::size_t i = 0; i < numbers.size(); ++i)
      if (numbers[i] != kUnknownTag) out[i] = TagIndex(numbers[i]);
    return out;
  }
  // "Untagged" is every node that has no tag: no index holds those, so the scenes are walked.
  VisitActiveNodes([&](SceneNode& n) {
    for (std::size_t i = 0; i < numbers.size(); ++i)
      if (n.tagNumber_ == numbers[i]) out[i].push_back(&n);
    return true;
  });
  return out;
}

PhaseHook World::AddPhaseHook(FramePhase phase, std::function<void()> fn) {
  return PhaseHook(*this, phase, AddHookEntry(phase, std::move(fn)));
}

std::uint64_t World::AddHookEntry(FramePhase phase, std::function<void()> fn) {
  const std::uint64_t id = nextHookId_++;
  hooks_[static_cast<std::size_t>(phase)].entries.push_back(
      {id, std::make_unique<std::function<void()>>(std::move(fn))});
  return id;
}

void World::RemovePhaseHook(FramePhase phase, std::uint64_t id) {
  PhaseHookList& list = hooks_[static_cast<std::size_t>(phase)];
  auto it = std::find_if(list.entries.begin(), list.entries.end(), [id](const auto& e) { return e.id == id; });
  if (it == list.entries.end()) return;
  if (list.running > 0) {
    it->removed = true;
    list.swept = false;
  } else {
    list.entries.erase(it);
  }
}

void World::RunHooks(FramePhase phase) {
  PhaseHookList& list = hooks_[static_cast<std::size_t>(phase)];
  ++list.running;
  // Hooks added during the run join it at the end; removed ones are skipped from then on.
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    if (list.entries[i].removed) continue;
    std::function<void()>& fn = *list.entries[i].fn;
    try {
      fn();
    } catch (...) {
      ReportException(nullptr, "a frame phase hook threw", std::current_exception());
    }
  }
  if (--list.running == 0 && !list.swept) {
    std::erase_if(list.entries, [](const auto& e) { return e.removed; });
    list.swept = true;
  }
}

void World::QueueCreate(Component& c) { pendingCreate_.push_back(Ref<Component>(&c)); }

void World::CreatePending() {
  auto pending = std::move(pendingCreate_);
  pendingCreate_.clear();
  for (auto& r : pending)
    if (Component* c = r.Get()) c->awaitingCreate_ = false;
  for (auto& r : pending)
    if (Component* c = r.Get()) c->RefreshActivity();
}

void World::CreateComponent(Component& c) { c.RefreshActivity(); }

void World::RegisterBehaviour(Behaviour& b) {
  b.registryIndex_ = behaviours_.size();
  behaviours_.push_back(&b);
  for (std::size_t h = 0; h < std::size(frameHooks_); ++h) {
    if (b.lacksFrameHooks_ & (1u << h)) continue;
    b.frameHookSlots_[h] = frameHooks_[h].members.size();
    frameHooks_[h].members.push_back(&b);
  }
  pendingFirstFrame_.push_back(Ref<Behaviour>(&b));
  b.createdFrame_ = time_.FrameCount();
}

void World::UnregisterBehaviour(Behaviour& b) {
  if (b.registryIndex_ < behaviours_.size() && behaviours_[b.registryIndex_] == &b) {
    behaviours_[b.registryIndex_] = nullptr;
    ++holes_;
  }
  b.registryIndex_ = static_cast<std::size_t>(-1);
  for (std::size_t h = 0; h < std::size(frameHooks_); ++h) {
    FrameHookList& list = frameHooks_[h];
    std::size_t& slot = b.frameHookSlots_[h];
    if (slot < list.members.size() && list.members[slot] == &b) {
      list.members[slot] = nullptr;
      ++list.holes;
    }
    slot = static_cast<std::size_t>(-1);
  }
}

std::size_t World::BehaviourCount() const { return behaviours_.size() - holes_; }

void World::Compact() {
  for (std::size_t h = 0; h < std::size(frameHooks_); ++h) {
    FrameHookList& list = frameHooks_[h];
    if (list.holes == 0) continue;
    std::erase(list.members, nullptr);
    for (std::size_t i = 0; i < list.members.size(); ++i) list.members[i]->frameHookSlots_[h] = i;
    list.holes = 0;
  }
  if (holes_ == 0) return;
  std::erase(behaviours_, nullptr);
  for (std::size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->registryIndex_ = i;
  holes_ = 0;
}

void World::RunFirstFrames() {
  // In place, so that behaviours waiting frame after frame (disabled ones) cost no copies:
  // the waiting ones move to the front in their order; those registered by the hooks of this
  // pass are appended behind the first `n` and stay behind the waiting ones.
  const std::size_t n = pendingFirstFrame_.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = pendingFirstFrame_[i].Get();
    if (!b || b->destroyedCalled_ || b->IsMarkedForDestruction()) continue;
    const bool createdThisFrame = b->createdFrame_ >= time_.FrameCount();
    if (createdThisFrame || !b->activeAndEnabled_) {
      // Waits for the next frame, or until it is active.
      if (kept != i) pendingFirstFrame_[kept] = std::move(pendingFirstFrame_[i]);
      ++kept;
      continue;
    }
    b->firstFrameDone_ = true;
    RunHook(*b, "OnFirstFrame", [b] { b->OnFirstFrame(); });  // may append to the list
  }
  pendingFirstFrame_.erase(pendingFirstFrame_.begin() + static_cast<std::ptrdiff_t>(kept),
                           pendingFirstFrame_.begin() + static_cast<std::ptrdiff_t>(n));
}

void World::ForEachBehaviour(FrameHook hook) {
  static constexpr void (Behaviour::*kHooks[])() = {&Behaviour::FixedUpdate, &Behaviour::Update,
                                                      &Behaviour::LateUpdate};
  static constexpr const char* kNames[] = {"FixedUpdate", "Update", "LateUpdate"};
  const auto h = static_cast<std::size_t>(hook);
  const unsigned bit = 1u << h;
  void (Behaviour::*fn)() = kHooks[h];
  FrameHookList& list = frameHooks_[h];
  // Behaviours registered during the walk wait for the next one (they need their first frame).
  const std::size_t n = list.members.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = list.members[i];
    if (!b || (b->idleFrameHooks_ & bit) || !b->activeAndEnabled_ || !b->firstFrameDone_ ||
        b->IsMarkedForDestruction())
      continue;
    RunHook(*b, kNames[h], [b, fn] { (b->*fn)(); });
    // Still in its slot means still registered (a scene freed by the hook unregisters it).
    if (list.members[i] == b && (b->lacksFrameHooks_ & bit)) {
      list.members[i] = nullptr;
      b->frameHookSlots_[h] = static_cast<std::size_t>(-1);
      ++list.holes;
    }
  }
}

void World::RunFixedSteps() {
  // Every bit of the frame's game time is stepped, however many steps that takes: the frame's
  // time is already bounded by the clock's maximum delta, which bounds the catch-up too.
  time_.fixedAccumulator_ += time_.deltaTime_;
  const float frameDelta = time_.deltaTime_;
  const double frameTime = time_.time_;
  while (time_.fixedAccumulator_ + kFixedEpsilon >= time_.fixedDeltaTime_) {
    time_.fixedAccumulator_ -= time_.fixedDeltaTime_;
    time_.fixedTime_ += time_.fixedDeltaTime_;
    // FixedUpdate and the physics step see the fixed clock: its step and its time.
    time_.deltaTime_ = time_.fixedDeltaTime_;
    time_.time_ = time_.fixedTime_;
    ForEachBehaviour(FrameHook::FixedUpdate);
    RunHooks(FramePhase::Physics);
    scheduler_.ResumePhysicsWaits();
  }
  time_.deltaTime_ = frameDelta;
  time_.time_ = frameTime;
}

void World::Step(float realSeconds) {
  // A broken frame time (NaN, infinite, negative) counts as no time at all, so it cannot
  // poison the clock.
  if (!std::isfinite(realSeconds) || realSeconds < 0) realSeconds = 0;
  const float real = std::min(realSeconds, time_.maxDeltaTime_);
  time_.unscaledDeltaTime_ = real;
  time_.deltaTime_ = real * time_.timeScale_;
  time_.unscaledTime_ += real;
  time_.time_ += time_.deltaTime_;
  ++time_.frameCount_;

  RunHooks(FramePhase::Input);                  // 1
  RunFirstFrames();                             // 2
  // Pointer events after the first frames, so no element is pressed before it has set up.
  ui_->Process(*input_, screenScale_);
  RunFixedSteps();                              // 3
  ForEachBehaviour(FrameHook::Update);  // 4
  scheduler_.ResumeFrameWaits();
  scheduler_.RunTimedCalls();
  tweens_->Step(time_.deltaTime_);
  RunHooks(FramePhase::Animation);              // 5
  RunHooks(FramePhase::IK);
  ForEachBehaviour(FrameHook::LateUpdate);  // 6
  RunHooks(FramePhase::CameraRig);
  RunHooks(FramePhase::Render);                 // 7
  scheduler_.ResumeEndOfFrame();                // 8
  ProcessDestructions();                        // 9
  Compact();
  RunHooks(FramePhase::SceneLoading);
  input_->BeginFrame();  // the reports fed before this frame have been used
}
