#pragma once
#include "core/Behaviour.h"
#include "core/data/TypeBuilder.h"

/// Marks the node that camera rigs drive: the live rig of highest priority writes its pose to
/// this node's world position and rotation every frame. Put it on the top node above the main
/// camera so that behaviours may still turn the camera and its parents locally. Without a
/// brain, rigs drive the main camera's own node. The first brain enabled counts.
class CameraBrain : public Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;
  /// Scene data: no fields.
  static void Describe(TypeBuilder<CameraBrain>& b) { (void)b; }
};
