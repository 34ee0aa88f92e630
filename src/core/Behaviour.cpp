#include "core/Behaviour.h"

#include "core/SceneNode.h"
#include "core/World.h"

Behaviour::~Behaviour() {
  // Normally unregistered by BeforeDestroy; this covers a behaviour freed without its hooks
  // (e.g. added under a node while that node was being freed).
  if (registryIndex_ != static_cast<std::size_t>(-1)) Node().GetWorld().UnregisterBehaviour(*this);
}

// Reaching an empty base hook means the type has none of its own: the world drops it from that
// hook's walk.
void Behaviour::FixedUpdate() { lacksFrameHooks_ |= 1u << static_cast<unsigned>(World::FrameHook::FixedUpdate); }
void Behaviour::Update() { lacksFrameHooks_ |= 1u << static_cast<unsigned>(World::FrameHook::Update); }
void Behaviour::LateUpdate() { lacksFrameHooks_ |= 1u << static_cast<unsigned>(World::FrameHook::LateUpdate); }
void Behaviour::OnTriggerEnter(Collider&) { lacksContactHooks_ |= kLacksTrigger; }
void Behaviour::OnCollisionEnter(Collision&) { lacksContactHooks_ |= kLacksCollision; }

void Behaviour::SetUpdateIdle(bool idle) {
  constexpr std::uint8_t bit = 1u << static_cast<unsigned>(World::FrameHook::Update);
  idleFrameHooks_ = idle ? (idleFrameHooks_ | bit) : (idleFrameHooks_ & ~bit);
}

void Behaviour::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  RefreshActivity();
}

void Behaviour::RefreshActivity() {
  if (awaitingCreate_ || destroyedCalled_) return;
  SceneNode& node = Node();
  World& world = node.GetWorld();
  const Ref<Behaviour> self(this);
  // A behaviour marked for destruction gets no further hooks but its disable and destroy hooks.
  if (node.ActiveInHierarchy() && !created_ && !IsMarkedForDestruction()) {
    created_ = true;
    world.RegisterBehaviour(*this);
    world.RunHook(*this, "OnCreated", [this] { OnCreated(); });
    if (!self || destroyedCalled_) return;
  }
  if (!created_) return;
  const bool now = enabled_ && node.ActiveInHierarchy() && !IsMarkedForDestruction();
  if (now != activeAndEnabled_) {
    activeAndEnabled_ = now;
    if (now) {
      world.RunHook(*this, "OnEnable", [this] { OnEnable(); });
    } else {
      world.RunHook(*this, "OnDisable", [this] { OnDisable(); });
    }
    if (!self || destroyedCalled_) return;
  }
  // Routines and timed calls belong to an active host: deactivating the node ends them.
  if (!node.ActiveInHierarchy()) {
    world.GetScheduler().StopAll(*this);
    world.GetScheduler().CancelInvoke(*this);
  }
}

void Behaviour::BeforeDestroy() {
  if (destroyedCalled_) return;
  World& world = Node().GetWorld();
  if (activeAndEnabled_) {
    activeAndEnabled_ = false;
    world.RunHook(*this, "OnDisable", [this] { OnDisable(); });
  }
  destroyedCalled_ = true;
  world.GetScheduler().StopAll(*this);
  world.GetScheduler().CancelInvoke(*this);
  if (created_) world.RunHook(*this, "OnDestroyed", [this] { OnDestroyed(); });
  world.GetScheduler().StopAll(*this);  // OnDestroyed may not start new ones that outlive us
  world.UnregisterBehaviour(*this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  if (destroyedCalled_ || !Node().ActiveInHierarchy()) return {};
  return GetWorld().GetScheduler().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle h) { GetWorld().GetScheduler().Stop(h); }

void Behaviour::StopAllRoutines() { GetWorld().GetScheduler().StopAll(*this); }

void Behaviour::Invoke(const std::string& name, float delay, std::function<void()> fn) {
  if (destroyedCalled_ || !Node().ActiveInHierarchy()) return;
  GetWorld().GetScheduler().Invoke(*this, name, delay, std::move(fn));
}

void Behaviour::InvokeRepeating(const std::string& name, float delay, float rate,
                                std::function<void()> fn) {
  if (destroyedCalled_ || !Node().ActiveInHierarchy()) return;
  GetWorld().GetScheduler().Invoke(*this, name, delay, std::move(fn), rate);
}

void Behaviour::CancelInvoke(const std::string& name) {
  GetWorld().GetScheduler().CancelInvoke(*this, name);
}

bool Behaviour::IsInvoking(const std::string& name) const {
  return Node().GetWorld().GetScheduler().IsInvoking(*this, name);
}
