#pragma once
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/data/FieldCodec.h"

class SceneNode;

/// What a clip track animates on its node.
enum class ClipProperty {
  Position,  ///< local position, world units [x, y, z]
  Rotation,  ///< local rotation as Euler degrees [x, y, z] (interpolated per angle, so 0 → 360 spins)
  Scale,     ///< local scale [x, y, z]
  Alpha,     ///< alpha of the node's `AlphaTarget` (its UI graphic, else its fade group), 0..1
};

/// One key of a track: the value at a time (seconds from the clip's start). Vector properties
/// use x, y, z; alpha uses x.
struct ClipKey {
  float time = 0;
  Vec3 value{0.0f};
};

/// One animated property of one node, keyed over time and interpolated linearly between keys
/// (before the first key the first value, after the last the last).
struct ClipTrack {
  /// The animated node; without one (`hasTarget` false) the node of the player playing the clip.
  Ref<SceneNode> target;
  bool hasTarget = false;
  ClipProperty property = ClipProperty::Position;
  /// Rotation tracks: the keyed Euler rotation is applied on top of this one (identity for
  /// clips from scene data; the bind pose for clips made in code).
  Quat base = math::Identity();
  std::vector<ClipKey> keys;

  /// Interpolated value at `time`.
  Vec3 Evaluate(float time) const;
  /// `base` turned by Euler degrees `euler`.
  Quat Rotation(const Vec3& euler) const;

 private:
  // What the last calls found: a clip plays forward, so the next key is mostly the one found
  // last time, and many rotation tracks hold still. Each is checked before it is used.
  mutable std::size_t nextKey_ = 0;
  mutable bool hasRotation_ = false;
  mutable Vec3 rotationEuler_{0.0f};
  mutable Quat rotationBase_ = math::Identity();
  mutable Quat rotation_ = math::Identity();
};

/// A keyframed animation: tracks over a length of time, played once (holding the last pose) or
/// looped. Made from scene data (`FieldCodec<AnimationClip>`) or in code (procedural clips). A
/// plain value; the nodes it animates are held by weak handles.
struct AnimationClip {
  std::string name;
  /// Seconds; scene data may leave it out for the time of the last key.
  float length = 0;
  bool loop = false;
  std::vector<ClipTrack> tracks;

  /// The time within the clip `playTime` seconds after it started: wrapped when looping, held at
  /// the length otherwise.
  float ClipTime(float playTime) const;
  /// True when a clip played once has reached its end (never for a looped clip).
  bool Finished(float playTime) const { return !loop && playTime >= length; }
  /// Writes the values at clip time `time` into the targets (`owner` stands for tracks without
  /// one), blended with the values they hold by `weight` (1: the clip's values alone). Tracks
  /// whose node is gone are skipped.
  void Apply(float time, SceneNode& owner, float weight = 1.0f) const;
};

/// Scene data of a clip:
/// `{"name": "spin", "length": 1, "loop": true, "tracks": [{"target": {"ref": "Coin/Visual"},
///   "property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 360, 0]}]}]}`.
/// Alpha keys take a number. Key times are at least 0 and increase; a track has at least one key.
template <>
struct FieldCodec<AnimationClip> {
  static bool Decode(const nlohmann::json& j, AnimationClip& out, const FieldContext& ctx,
                     FieldError& err);
};

/// Clip names must be unique within one list of clips.
template <>
struct FieldCodec<std::vector<AnimationClip>> {
  static bool Decode(const nlohmann::json& j, std::vector<AnimationClip>& out,
                     const FieldContext& ctx, FieldError& err);
};
