#include "game/analytics/AnalyticsHelper.h"

#include <limits>

#include <fmt/format.h>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/services/Services.h"

namespace {
constexpr const char* kLevelKey = "AH_GA_Level";
constexpr const char* kCategory = "Analytics";
constexpr const char* kNodeName = "AnalyticsHelper";

// Marks the world the helper is bound to: the helper holds a weak handle to it, so the binding
// reads empty as soon as that world (and this node with it) is torn down.
class AnalyticsBinding final : public Behaviour {};
}  // namespace

bool AnalyticsHelper::_levelWasStarted = false;
Ref<Behaviour> AnalyticsHelper::_binding;

World* AnalyticsHelper::BoundWorld() {
  Behaviour* b = _binding.Get();
  return b ? &b->GetWorld() : nullptr;
}

void AnalyticsHelper::Attach(World& world) {
  _levelWasStarted = false;
  if (BoundWorld() == &world) return;
  // The binding node lives with the nodes that survive scene changes.
  SceneNode& node = world.CreateNode(kNodeName);
  world.DontDestroyOnLoad(node);
  _binding = Ref<Behaviour>(&node.AddComponent<AnalyticsBinding>());
}

bool AnalyticsHelper::IsAttached() { return BoundWorld() != nullptr; }

void AnalyticsHelper::Init() { Record("Init", ""); }

void AnalyticsHelper::StartLevel() {
  if (!IsAttached()) return;
  _levelWasStarted = true;
  Record("StartLevel", GetCurrentLevelName());
}

void AnalyticsHelper::CompleteLevel() {
  if (!IsAttached() || !_levelWasStarted) return;
  Record("CompleteLevel", GetCurrentLevelName());
  IncrementLevel();
  _levelWasStarted = false;
}

void AnalyticsHelper::FailLevel() {
  if (!IsAttached() || !_levelWasStarted) return;
  Record("FailLevel", GetCurrentLevelName());
  _levelWasStarted = false;
}

int AnalyticsHelper::GetCurrentLevelIndex() {
  World* world = BoundWorld();
  return world ? world->GetServices().Prefs().GetInt(kLevelKey, 1) : 1;
}

std::string AnalyticsHelper::GetCurrentLevelName() {
  return fmt::format("Level_{0}", GetCurrentLevelIndex());
}

void AnalyticsHelper::IncrementLevel() {
  World* world = BoundWorld();
  if (!world) return;
  PrefStore& prefs = world->GetServices().Prefs();
  const int index = GetCurrentLevelIndex();
  if (index == std::numeric_limits<int>::max()) return;  // a tampered store must not overflow
  // Handed to the store's writer thread like every other write; quitting or going to the
  // background makes it durable. The frame never waits on the disk.
  prefs.SetInt(kLevelKey, index + 1);
}

void AnalyticsHelper::Record(const std::string& key, const std::string& value) {
  World* world = BoundWorld();
  if (!world) return;
  world->GetServices().Screen().Log(key, value, kCategory, Color(0.0f, 1.0f, 0.0f, 1.0f));
}
