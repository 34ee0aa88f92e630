#pragma once
#include "core/Math.h"

class SceneNode;

/// Placement steps shared by everything that takes an item off the roller or out of a bin.
class ItemPlacement {
 public:
  ItemPlacement() = delete;

  /// Rotation whose forward (+Z) axis points along `forward` with its up axis toward `up`;
  /// when the two are parallel another up hint is used, so any non-zero forward works.
  static Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
  /// Makes `node` a child of the level's holder of loose objects (a scene root when the level
  /// has none), keeping its world placement.
  static void HandToHolder(SceneNode& node);
  /// Points the node's forward axis straight down (world −Y), lying along the track.
  static void FaceDown(SceneNode& node);
};
