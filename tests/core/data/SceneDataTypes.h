/*
 * Supplies components that record what the scene loader did to them, so tests can check loaded
 * values and hook timing from outside. Describe ties the names used in data files to members, and
 * RegisterSdTypes must run on a world's registry before files naming these types are loaded.
 * Counters and "saw" fields are left out of Describe, so they change through hooks and calls, not
 * from data.
 */
#pragma once
// Small component types used by the scene-data tests, registered in each test's fresh world.
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/Component.h"
#include "core/Ref.h"
#include "core/SceneNode.h"
#include "core/data/SceneEvent.h"
#include "core/data/TemplateRef.h"
#include "core/data/TypeRegistry.h"

enum class SdMode { Slow, Fast };

class SdMarker : public Behaviour {
 public:
  static void Describe(TypeBuilder<SdMarker>& b) {
    b.Field("value", &SdMarker::value).Method("Bump", &SdMarker::Bump);
  }
  // Bound by events in the data files; each call raises value by one, which lets tests count
  // calls.
  void Bump() { ++value; }
  void OnCreated() override { ++created; }
  int value = 0;
  int created = 0;
};

// Declared early because the marker child refers to a probe while the probe refers to a marker.
class SdProbe;

/// Inherits SdMarker's fields and methods through Describe.
class SdMarkerChild : public SdMarker {
 public:
  static void Describe(TypeBuilder<SdMarkerChild>& b) {
    // Inherit must be asked for: it brings in "value" and "Bump" next to the two fields added
    // here.
    b.Inherit<SdMarker>().Field("extra", &SdMarkerChild::extra).Field("probe", &SdMarkerChild::probe);
  }
  std::string extra;
  Ref<SdProbe> probe;
};

class SdProbe : public Behaviour {
 public:
  static void Describe(TypeBuilder<SdProbe>& b) {
    b.Field("speed", &SdProbe::speed)
        .Field("count", &SdProbe::count)
        .Field("label", &SdProbe::label)
        .Field("flag", &SdProbe::flag)
        .Field("offset", &SdProbe::offset)
        .Field("tint", &SdProbe::tint)
        .Field("turn", &SdProbe::turn)
        .Field("mode", &SdProbe::mode)
        .Field("modes", &SdProbe::modes)
        .Enum<SdMode>({{"Slow", SdMode::Slow}, {"Fast", SdMode::Fast}})
        .Field("target", &SdProbe::target)
        .Field("buddy", &SdProbe::buddy)
        .Field("path", &SdProbe::path)
        .Field("weights", &SdProbe::weights)
        .Field("spawn", &SdProbe::spawn)
        .Field("onPing", &SdProbe::onPing)
        .Method("Ping", &SdProbe::Ping);
  }
  void OnCreated() override {
    ++created;
    sawTarget = static_cast<bool>(target);
    // The buddy's value is copied at hook time, so a test can tell whether it was loaded by then;
    // -1 means the reference was empty.
    sawBuddyValue = buddy ? buddy->value : -1;
  }
  void Ping() { ++pings; }

  float speed = 0;
  int count = 0;
  std::string label;
  bool flag = false;
  Vec3 offset{0.0f};
  Color tint{1.0f};
  Quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  SdMode mode = SdMode::Slow;
  std::vector<SdMode> modes;
  Ref<SceneNode> target;
  Ref<SdMarker> buddy;
  std::vector<Ref<SceneNode>> path;
  std::vector<double> weights;
  TemplateRef spawn;
  SceneEvent<int> onPing;

  int created = 0;
  int pings = 0;
  bool sawTarget = false;
  // Stays at -2 until the created hook runs, which keeps "no hook yet" apart from the hook's own
  // -1.
  int sawBuddyValue = -2;
};

/// A component that is not a behaviour.
class SdPlain : public Component {};

inline void RegisterSdTypes(TypeRegistry& t) {
  t.Register<SdMarker>("SdMarker");
  t.Register<SdMarkerChild>("SdMarkerChild");
  t.Register<SdProbe>("SdProbe");
  // Derives from Component directly, so an "enabled" key on it is an error.
  t.Register<SdPlain>("SdPlain");
}
