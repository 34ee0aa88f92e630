/*
 * Samples keyed tracks into scene nodes and builds clips from JSON. For playback, a caller turns
 * play time into clip time with `ClipTime`, and `Apply` then evaluates each track and blends the
 * result into its node. The const sampling calls still write the lookup state kept in each track,
 * so two threads must not sample one track at once. Decoding descends from list to clip, track and
 * key, and each level puts its own step in front of `err.path`, giving paths like
 * `/tracks/2/keys/0/value`.
 */
#include "core/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/SceneNode.h"
#include "core/animation/AlphaTarget.h"
#include "core/data/ObjectReader.h"

Vec3 ClipTrack::Evaluate(float time) const {
  if (keys.empty()) return Vec3(0.0f);
  if (time <= keys.front().time) return keys.front().value;
  // Past these two returns `time` lies strictly between the first and last key, so the key found
  // below has index 1 or more and `next - 1` exists.
  if (time >= keys.back().time) return keys.back().value;
  // The first key after `time` (what std::upper_bound finds): the one found last time or the
  // one after it when they bracket `time`, else searched for.
  auto brackets = [&](std::size_t i) {
    return i > 0 && i < keys.size() && keys[i - 1].time <= time && time < keys[i].time;
  };
  // The second test moves `nextKey_` on as a side effect. With keys at 0, 1, 2 and `nextKey_` 1,
  // time 1.5 fails the first test and passes with 2. When a loop wraps back to 0.5, both 2 and 3
  // fail and the search resets it to 1.
  if (!brackets(nextKey_) && !brackets(++nextKey_)) {
    nextKey_ = static_cast<std::size_t>(
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const ClipKey& k) { return t < k.time; }) -
        keys.begin());
  }
  const auto next = keys.begin() + static_cast<std::ptrdiff_t>(nextKey_);
  const ClipKey& b = *next;
  const ClipKey& a = *(next - 1);
  const float span = b.time - a.time;
  // Keys at 1 s and 3 s sampled at 1.5 s give 0.5 / 2 = 0.25.
  const float k = span > 0 ? (time - a.time) / span : 1.0f;
  return a.value + (b.value - a.value) * k;
}

// Keeps the last product and reuses it while both inputs match. `base` is compared too because it
// is a public field that code can change between calls.
Quat ClipTrack::Rotation(const Vec3& euler) const {
  // Compared bit for bit, so that what is kept stands only for the very same input (== would
  // take -0 for +0).
  if (!hasRotation_ || std::memcmp(&euler, &rotationEuler_, sizeof euler) != 0 ||
      std::memcmp(&base, &rotationBase_, sizeof base) != 0) {
    // With `base` on the left, the keyed turn happens within the frame of `base`; swapping the
    // factors gives another pose.
    rotation_ = base * math::FromEulerDegrees(euler);
    rotationEuler_ = euler;
    rotationBase_ = base;
    hasRotation_ = true;
  }
  return rotation_;
}

float AnimationClip::ClipTime(float playTime) const {
  // Keeps zero out of `fmod`, which would give NaN, and a negative upper bound out of `clamp`.
  if (length <= 0) return 0;
  if (!loop) return std::clamp(playTime, 0.0f, length);
  const float t = std::fmod(playTime, length);
  // `fmod` keeps the sign of the play time: -0.5 in a 2 s clip gives -0.5, which becomes 1.5. A
  // play time of exactly 2 wraps to 0.
  return t < 0 ? t + length : t;
}

namespace {
void SetAlpha(SceneNode& node, float alpha, float weight) {
  AlphaTarget* target = nullptr;
  for (const auto& c : node.Components())
    if (auto* t = dynamic_cast<AlphaTarget*>(c.get()))
      if (!target || t->AlphaPriority() > target->AlphaPriority()) target = t;
  if (!target) return;
  // Blends from the alpha held now: 0.2 towards 1 at weight 0.5 gives 0.6.
  const float now = target->ClipAlpha();
  target->SetClipAlpha(now + (alpha - now) * weight);
}
}  // namespace

void AnimationClip::Apply(float time, SceneNode& owner, float weight) const {
  for (const ClipTrack& t : tracks) {
    // `hasTarget` tells a track meant for the owner from one whose node is gone. Testing the
    // handle alone would make the owner play a lost node's track.
    SceneNode* node = t.hasTarget ? t.target.Get() : &owner;
    if (!node) continue;
    const Vec3 v = t.Evaluate(time);
    switch (t.property) {
      case ClipProperty::Position:
        node->SetLocalPosition(glm::mix(node->LocalPosition(), v, weight));
        break;
      case ClipProperty::Rotation: {
        const Quat q = t.Rotation(v);
        // Full weight writes `q` itself; below that, `slerp` turns the shorter way round from the
        // rotation the node holds.
        node->SetLocalRotation(weight >= 1.0f ? q : glm::slerp(node->LocalRotation(), q, weight));
        break;
      }
      case ClipProperty::Scale:
        node->SetLocalScale(glm::mix(node->LocalScale(), v, weight));
        break;
      case ClipProperty::Alpha:
        SetAlpha(*node, v.x, weight);
        break;
    }
  }
}

namespace {
bool DecodeProperty(const nlohmann::json& j, ClipProperty& out, FieldError& err) {
  static const std::pair<const char*, ClipProperty> kNames[] = {
      {"position", ClipProperty::Position},
      {"rotation", ClipProperty::Rotation},
      {"scale", ClipProperty::Scale},
      {"alpha", ClipProperty::Alpha}};
  if (j.is_string())
    for (auto& [name, p] : kNames)
      if (j.get_ref<const std::string&>() == name) {
        out = p;
        return true;
      }
  return field_codec::Expected(err, "\"position\", \"rotation\", \"scale\" or \"alpha\"", j);
}

// `property` must already be decoded, because it decides whether "value" is read as a number or as
// a vector.
bool DecodeKey(const nlohmann::json& j, ClipProperty property, ClipKey& out,
               const FieldContext& ctx, FieldError& err) {
  ObjectReader r(j, ctx, err, {"time", "value"});
  r.Required("time", out.time);
  // Each check runs only while the reader is still good, so the first error is the one reported.
  if (r.Ok() && out.time < 0) r.Fail("time", "a key time is at least 0");
  if (r.Ok() && !j.contains("value")) r.Fail("value", "missing");
  if (!r.Ok()) return false;
  if (property == ClipProperty::Alpha) {
    float a = 0;
    if (!FieldCodec<float>::Decode(j["value"], a, ctx, err)) {
      err.path = "/value" + err.path;
      return false;
    }
    out.value = Vec3(a, 0, 0);
    return true;
  }
  if (!FieldCodec<Vec3>::Decode(j["value"], out.value, ctx, err)) {
    err.path = "/value" + err.path;
    return false;
  }
  return true;
}

bool DecodeTrack(const nlohmann::json& j, ClipTrack& out, const FieldContext& ctx,
                 FieldError& err) {
  ObjectReader r(j, ctx, err, {"target", "property", "keys"});
  if (!r.Ok()) return false;
  if (r.Has("target")) {
    r.Optional("target", out.target);
    out.hasTarget = true;
  }
  if (r.Ok() && !j.contains("property")) r.Fail("property", "missing");
  if (r.Ok() && !DecodeProperty(j["property"], out.property, err)) {
    err.path = "/property";
    return false;
  }
  const nlohmann::json& keys = r["keys"];
  // An empty list has to be refused here, since the clip decoder calls `keys.back()` on every
  // decoded track.
  if (r.Ok() && (!keys.is_array() || keys.empty())) r.Fail("keys", "expected a list of at least one key");
  if (!r.Ok()) return false;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ClipKey k;
    if (!DecodeKey(keys[i], out.property, k, ctx, err)) {
      err.path = "/keys/" + std::to_string(i) + err.path;
      return false;
    }
    // Equal times are refused as well: 0, 1, 1 fails at `/keys/2/time`. The binary search in
    // `Evaluate` relies on this order.
    if (!out.keys.empty() && k.time <= out.keys.back().time) {
      err.path = "/keys/" + std::to_string(i) + "/time";
      err.message = "key times must increase";
      return false;
    }
    out.keys.push_back(k);
  }
  return true;
}
}  // namespace

bool FieldCodec<AnimationClip>::Decode(const nlohmann::json& j, AnimationClip& out,
                                       const FieldContext& ctx, FieldError& err) {
  // Filled aside and moved into `out` at the end, so a failed decode leaves the caller's clip as
  // it was.
  AnimationClip clip;
  ObjectReader r(j, ctx, err, {"name", "length", "loop", "tracks"});
  r.Required("name", clip.name).Optional("length", clip.length).Optional("loop", clip.loop);
  if (r.Ok() && clip.name.empty()) r.Fail("name", "a clip needs a name");
  // Only a length that is written down must be above 0; one left out is derived from the keys
  // below.
  if (r.Ok() && r.Has("length") && clip.length <= 0) r.Fail("length", "a clip's length is above 0");
  const nlohmann::json& tracks = r["tracks"];
  if (r.Ok() && !tracks.is_array()) r.Fail("tracks", "expected a list of tracks");
  if (!r.Ok()) return false;
  float lastKey = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    ClipTrack t;
    if (!DecodeTrack(tracks[i], t, ctx, err)) {
      err.path = "/tracks/" + std::to_string(i) + err.path;
      return false;
    }
    lastKey = std::max(lastKey, t.keys.back().time);
    clip.tracks.push_back(std::move(t));
  }
  // Tracks ending at 1 s and 2.5 s give 2.5. If the only keys are at 0, the length is 0 and
  // `ClipTime` returns 0 throughout, so the clip is a still pose.
  if (!r.Has("length")) clip.length = lastKey;
  out = std::move(clip);
  return true;
}

bool FieldCodec<std::vector<AnimationClip>>::Decode(const nlohmann::json& j,
                                                    std::vector<AnimationClip>& out,
                                                    const FieldContext& ctx, FieldError& err) {
  if (!j.is_array()) return field_codec::Expected(err, "a list [ ... ]", j);
  std::vector<AnimationClip> clips;
  for (std::size_t i = 0; i < j.size(); ++i) {
    AnimationClip c;
    if (!FieldCodec<AnimationClip>::Decode(j[i], c, ctx, err)) {
      err.path = "/" + std::to_string(i) + err.path;
      return false;
    }
    // `Animator::BuildClips` takes the first clip whose name matches, so a later one with the same
    // name could not be reached from there.
    for (const AnimationClip& other : clips)
      if (other.name == c.name) {
        err.path = "/" + std::to_string(i) + "/name";
        err.message = "a clip named \"" + c.name + "\" comes earlier in the list";
        return false;
      }
    clips.push_back(std::move(c));
  }
  out = std::move(clips);
  return true;
}
