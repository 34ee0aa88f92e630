#pragma once
#include "core/Behaviour.h"
#include "core/Math.h"

template <class T>
class TypeBuilder;

/// A blade on the track. It describes its cutting line (a point and a direction in the node's
/// local space) and ends the level as lost when the player runs into it. Cutting is done by the
/// sliceable trigger of the body it touches (`BladeSliceableAsync`).
class Blade : public Behaviour {
 public:
  /// A point of the cutting line, local space (scene data "origin").
  Vec3 origin{0.0f, 0.0f, -1.0f};
  /// Direction of the cutting line, local space (scene data "direction").
  Vec3 direction{0.0f, 0.0f, -1.0f};
  /// World position one frame ago, and in this frame.
  Vec3 previousPosition{0.0f};
  Vec3 currentPosition{0.0f};

  /// Id of the cut this blade started last (0 before any).
  int SliceID() const { return sliceID_; }
  /// Draws a fresh id for a new cut, uniformly from [-2147483648, 2147483647).
  void BeginNewSlice();

  /// `origin` in world space (the node's position, rotation and scale apply).
  Vec3 Origin() const;
  /// `direction` normalised and turned by the node's world rotation (scale does not apply).
  Vec3 BladeDirection() const;
  /// Direction the node moved since the last frame, normalised; zero when it did not move.
  Vec3 MoveDirection() const;

  void Update() override;
  void OnTriggerEnter(Collider& other) override;

  /// Scene-data fields: "origin", "direction".
  static void Describe(TypeBuilder<Blade>& b);

 private:
  int sliceID_ = 0;
};
