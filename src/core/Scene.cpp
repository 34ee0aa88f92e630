#include "core/Scene.h"

#include <atomic>

#include "core/SceneNode.h"
#include "core/World.h"

namespace {
std::atomic<std::uint64_t> nextSceneId{1};
}

Scene::Scene(World& world, std::string name, int buildIndex)
    : world_(&world), name_(std::move(name)), buildIndex_(buildIndex), id_(nextSceneId++) {}

Scene::~Scene() {
  // Nodes are freed by World before the scene goes; anything left is released without hooks.
  while (!roots_.empty()) roots_.pop_back();
}

SceneNode& Scene::CreateRoot(std::string name) {
  roots_.push_back(std::make_unique<SceneNode>(*world_, *this, std::move(name)));
  return *roots_.back();
}

SceneNode* Scene::FindRoot(const std::string& name) const {
  for (auto& r : roots_)
    if (r->Name() == name) return r.get();
  return nullptr;
}
