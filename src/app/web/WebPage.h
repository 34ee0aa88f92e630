#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

#include "app/ScreenSync.h"
#include "app/SoundBoard.h"
#include "app/web/WebButtons.h"
#include "app/web/WebCanvas.h"
#include "app/web/WebHaptics.h"
#include "app/web/WebPointer.h"
#include "app/web/WebPrefsSync.h"
#include "app/web/WebStatus.h"

class App;
struct RenderConfig;
class World;

/// The game on the page: the canvas with its WebGL2 context, touch and mouse as the primary
/// pointer, typed text for the focused field, sound and vibration, page visibility as pause/resume (the preferences
/// written out on going to the background), frames on the browser's animation frames at the
/// display's rate within the game's frame-rate cap. The game also pauses while the phone is held
/// sideways (the page's prompt) and while the WebGL context is lost; a restored context gets a
/// new renderer. Registers page callbacks that point at this
/// object: it must live until the page closes or `Close` was called.
class WebPage {
 public:
  /// With `frameSeconds` (a replay), frame n lasts frameSeconds(n) of game time and the page's
  /// touches and mouse are not fed to the game.
  WebPage(App& app, std::optional<std::uint64_t> frames, std::function<float(std::uint64_t)> frameSeconds = {});
  ~WebPage();
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  /// Opens the canvas and registers the callbacks. False after one line on `err` without WebGL2.
  bool Open(const RenderConfig& config, std::ostream& err);
  /// One animation frame at `time` (the frame's timestamp, ms of page time): steps and draws the
  /// world unless paused or within the frame-rate cap. False once the run should end (the app
  /// asked to quit, or `frames` frames were drawn).
  bool Frame(double time);
  /// Removes the callbacks and writes the preferences out.
  void Close();

 private:
  void SetHidden(bool hidden);
  void SetContextLost(bool lost);
  // Runs a replay's fixed steps for one drawn frame: at least one, more while it lags real time.
  void StepReplay(double realSeconds);
  void UpdatePause();
  friend struct WebPageCallbacks;

  App& app_;
  World& world_;
  std::optional<std::uint64_t> frames_;
  std::function<float(std::uint64_t)> frameSeconds_;
  WebCanvas canvas_;
  WebPointer pointer_;
  ScreenSync screen_;
  WebPrefsSync prefs_;
  WebStatus status_;
  WebHaptics haptics_;
  WebButtons buttons_;
  std::unique_ptr<SoundBoard> sound_;  // made after the first frame is drawn (see Frame)
  std::uint64_t done_ = 0;
  double last_ = 0;  // timestamp of the last drawn frame, ms; 0 before one or after a pause
  double next_ = 0;  // when the next frame is due under the frame-rate cap
  double replayBehind_ = 0;  // s of a replay's game time that real time is ahead of
  bool open_ = false;
  bool hidden_ = false;
  bool turned_ = false;
  bool lost_ = false;
};
