/*
 * Once per frame, in the SceneLoading phase, turns the new records of the haptics service into
 * text lines labelled with the world's frame count.
 */
#include "app/HapticsLog.h"

#include <ostream>

#include "core/World.h"
#include "core/services/Services.h"

namespace {
const char* Name(HapticType t) {
  switch (t) {
    case HapticType::Light: return "Light";
    case HapticType::Medium: return "Medium";
    case HapticType::Success: return "Success";
    case HapticType::Failure: return "Failure";
  }
  return "?";
}
}  // namespace

void HapticsLog::Attach() {
  printHook_ = world_.AddPhaseHook(FramePhase::SceneLoading, [this] { Print(); });
}

void HapticsLog::Print() {
  world_.GetServices().GetHaptics().ForEachNew(printed_, [this](const Haptics::Record& r) {
    out_ << "haptics: frame " << world_.GetTime().FrameCount() << ": " << Name(r.type)
         << (r.played ? " (played)" : " (vibration off)") << '\n';
  });
  // Flushed every frame so that lines show up while the run is still going, even on a buffered
  // stream.
  out_.flush();
}
