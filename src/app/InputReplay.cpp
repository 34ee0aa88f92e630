#include "app/InputReplay.h"

#include <algorithm>
#include <cmath>

#include "app/HeadlessRunner.h"
#include "core/World.h"
#include "core/input/Input.h"

namespace {

// The recorded position is in design pixels; the game divides screen positions by `scale` to
// get them back. Plain multiplication does not always survive that round trip in floating
// point (a 1-ulp drift that the physics turns into another run), so take the nearest screen
// value that divides back to exactly the recorded one when there is one.
float ToScreen(float design, float scale) {
  const float screen = design * scale;
  if (screen / scale == design) return screen;
  float below = screen, above = screen;
  for (int step = 0; step < 4; ++step) {
    below = std::nextafter(below, -INFINITY);
    above = std::nextafter(above, INFINITY);
    if (below / scale == design) return below;
    if (above / scale == design) return above;
  }
  return screen;
}

}  // namespace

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
    if (r.frame == frame) input.SetPointer(r.down, Vec2(ToScreen(r.position.x, scale), ToScreen(r.position.y, scale)));
  }
}
