#pragma once
#include <cstddef>
#include <string>

#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/Ref.h"

template <class T>
class TypeBuilder;
class Animator;
class Renderer;

/// Colour flash driven by an Animator trigger: each time `trigger` (default "ColorChange") is
/// set on `animator`, `renderer`'s colour goes to `color` and back to its own colour over
/// `duration` seconds. It reads the animator's trigger record, so the trigger stays available
/// to the animator's states.
class ColorChangeState : public Behaviour {
 public:
  /// True while a flash is running.
  bool IsChanging() const { return running_; }
  /// Number of flashes started.
  int ChangeCount() const { return changes_; }
  /// Scene-data fields: "animator", "renderer" (default: those on the same node), "trigger",
  /// "color", "duration" (>= 0).
  static void Describe(TypeBuilder<ColorChangeState>& b);

  void OnFirstFrame() override;
  void Update() override;

 private:
  Ref<Animator> animator;
  Ref<Renderer> renderer;
  std::string trigger = "ColorChange";
  Color color{1.0f, 1.0f, 0.3f, 1.0f};
  float duration = 0.4f;

  std::size_t seen_ = 0;
  bool running_ = false;
  float elapsed_ = 0;
  Color base_{1.0f};
  int changes_ = 0;
};
