#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/App.h"
#include "app/HeadlessRunner.h"
#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/input/Input.h"
#include "core/scene/SceneManager.h"
#include "core/ui/ButtonView.h"
#include "core/ui/RectNode.h"
#include "core/ui/TextLabel.h"
#include "e2e/CycleDataFixture.h"

/// The game started headless on the cycle data (by the test's own SetUp), driven frame by frame
/// and by a finger on the main scene's UI. TearDown shuts the game down before the data goes.
class CycleAppFixture : public CycleDataFixture {
 protected:
  void TearDown() override {
    if (app_) {
      EXPECT_EQ(app_->Shutdown(), 0);
    }
    app_.reset();
    CycleDataFixture::TearDown();
  }

  World& W() { return app_->GetWorld(); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) W().Step(HeadlessRunner::kFrameSeconds);
  }
  template <class P>
  bool FrameUntil(P done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frame();
    return done();
  }

  /// A node under the main scene's canvas ("" is the canvas itself).
  SceneNode& Ui(const std::string& path) {
    for (auto& root : W().Scenes().GetLoadedAt(0)->Roots())
      if (root->Name() == "Canvas") {
        SceneNode* n = path.empty() ? root.get() : root->Find(path);
        if (n) return *n;
      }
    ADD_FAILURE() << "no UI node " << path;
    throw std::runtime_error("missing node");
  }
  ButtonView& Button(const std::string& path) { return *Ui(path).GetComponent<ButtonView>(); }
  std::string Text(const std::string& path) { return Ui(path).GetComponent<TextLabel>()->Text(); }

  /// A finger: pressed before one frame, released before the next, at a canvas point.
  void TapAt(Vec2 p) {
    W().GetInput().SetPointer(true, p);
    Frame();
    W().GetInput().SetPointer(false, p);
    Frame();
  }
  void Tap(const std::string& path) { TapAt(Ui(path).GetComponent<RectNode>()->ScreenRect().Center()); }

  std::ostringstream err_;
  std::unique_ptr<App> app_;
};
