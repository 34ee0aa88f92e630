#include "app/InputReplay.h"

#include <algorithm>

#include "app/HeadlessRunner.h"
#include "core/World.h"
#include "core/input/Input.h"

void InputReplay::Attach() {
  inputHook_ = world_.AddPhaseHook(FramePhase::Input, [this] { OnInputPhase(); });
  endHook_ = world_.AddPhaseHook(FramePhase::SceneLoading, [this] {
    if (world_.GetTime().FrameCount() >= file_.frames && onEnd_) onEnd_();
  });
}

float InputReplay::FrameSeconds(std::uint64_t frame) const {
  auto it = std::lower_bound(file_.frameTimes.begin(), file_.frameTimes.end(), frame,
                             [](const ReplayFile::FrameTime& t, std::uint64_t f) { return t.frame < f; });
  return it != file_.frameTimes.end() && it->frame == frame ? it->seconds : HeadlessRunner::kFrameSeconds;
}

void InputReplay::OnInputPhase() {
  const std::uint64_t frame = world_.GetTime().FrameCount();
  const float scale = world_.ScreenScale() > 0 ? world_.ScreenScale() : 1.0f;
  Input& input = world_.GetInput();
  while (nextReport_ < file_.reports.size() && file_.reports[nextReport_].frame <= frame) {
    const ReplayFile::Report& r = file_.reports[nextReport_++];
    if (r.frame == frame) input.SetPointer(r.down, r.position * scale);
  }
}
