/*
 * Streams a run to disk as it is played: Open writes the header, the hook set by Attach appends
 * frame times and pointer reports, and Finish adds the end line. The hook does nothing while the
 * stream is closed, so frames count only after Open.
 */
#include "app/InputRecorder.h"

#include "app/HeadlessRunner.h"
#include "app/ReplayFile.h"
#include "core/World.h"
#include "core/input/Input.h"

bool InputRecorder::Open(std::uint64_t seed, bool autoplay, std::string& error) {
  out_.open(path_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    error = path_ + ": cannot write the record file";
    return false;
  }
  ReplayFile::WriteHeader(out_, seed, autoplay);
  return true;
}

void InputRecorder::Attach() {
  inputHook_ = world_.AddPhaseHook(FramePhase::Input, [this] { OnInputPhase(); });
}

void InputRecorder::OnInputPhase() {
  if (finished_ || !out_.is_open()) return;
  const std::uint64_t frame = world_.GetTime().FrameCount();
  frames_ = frame;
  const float dt = world_.GetTime().UnscaledDeltaTime();
  // The comparison is exact because a replay gives kFrameSeconds to each frame that has no time
  // line.
  if (dt != HeadlessRunner::kFrameSeconds) ReplayFile::WriteFrameTime(out_, {frame, dt});
  // Positions are stored in design pixels: at scale 0.5, x = 100 is written as 200.
  const float scale = world_.ScreenScale() > 0 ? world_.ScreenScale() : 1.0f;
  const auto& samples = world_.GetInput().PointerSamples();
  for (const auto& s : samples) ReplayFile::WriteReport(out_, {frame, s.down, s.position / scale});
  if (!samples.empty()) out_.flush();  // a crash keeps what was played up to here
}

bool InputRecorder::Finish(std::string& error) {
  if (finished_ || !out_.is_open()) return true;
  finished_ = true;
  ReplayFile::WriteEnd(out_, frames_);
  out_.close();
  // The fail state is sticky, so this one check covers earlier writes as well as the final flush
  // in close().
  if (out_.fail()) {
    error = path_ + ": cannot write the record file completely";
    return false;
  }
  return true;
}
