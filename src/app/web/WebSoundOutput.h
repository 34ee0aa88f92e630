#pragma once
#include "app/SoundOutput.h"

/// The sound board's effects through Web Audio: an AudioWorklet mixes them (plain buffer sources
/// where the page is not a secure context and has no worklets). Browsers let audio start only
/// after the player touched the page, so the audio context is made (or resumed, after the
/// browser suspended it) on each touch, click or key until it runs; effects started before
/// that are not heard. `Module.rollrunAudio` = {state, started, mixed} tells the page and its
/// tests what the audio does (`mixed`: samples above silence the worklet put out).
class WebSoundOutput : public SoundOutput {
 public:
  WebSoundOutput() = default;
  ~WebSoundOutput() override;
  WebSoundOutput(const WebSoundOutput&) = delete;
  WebSoundOutput& operator=(const WebSoundOutput&) = delete;

  /// Hands the effects' samples to the page and waits for the first touch; false without Web
  /// Audio (and under node).
  bool Open(const Effects& effects) override;
  void Start(SoundEffect effect) override;

 private:
  bool open_ = false;
};
