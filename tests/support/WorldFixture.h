#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/SceneNode.h"
#include "core/World.h"

/// A fresh world per test, stepped in fixed 1/60 s frames like the headless runner.
class WorldFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  /// Declared before the world so that hooks run at teardown can still write to it.
  std::vector<std::string> log;
  std::unique_ptr<World> world = std::make_unique<World>();

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) world->Step(kFrame);
  }
  /// Steps until `seconds` of game time have passed (rounded up to whole frames).
  void RunFor(float seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    Frame(frames);
  }
  SceneNode& Node(const std::string& name = "node", SceneNode* parent = nullptr) {
    return world->CreateNode(name, parent);
  }
};

/// Behaviour that hosts routines and timed calls in tests and records its hooks.
class TestHost : public Behaviour {
 public:
  explicit TestHost(std::vector<std::string>* l = nullptr, std::string lbl = "host")
      : log(l), label(std::move(lbl)) {}
  std::vector<std::string>* log = nullptr;
  std::string label = "host";
  void OnCreated() override { Note("OnCreated"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnFirstFrame() override { Note("OnFirstFrame"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnDestroyed() override { Note("OnDestroyed"); }

 private:
  void Note(const char* what) {
    if (log) log->push_back(label + "." + what);
  }
};
