#include "app/WindowRunner.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <ostream>
#include <string>

#include "app/App.h"
#include "app/ScreenSync.h"
#include "app/web/WebCanvas.h"
#include "app/web/WebPointer.h"
#include "app/web/WebPrefsSync.h"
#include "core/World.h"
#include "core/ui/UIEventSystem.h"

// The browser's window run: the page's canvas with a WebGL2 context, touch and mouse as the
// primary pointer, frames on the browser's animation frames (the display's rate), page
// visibility as pause/resume. The browser owns the loop, so Run never returns to its caller:
// emscripten_set_main_loop_arg with simulate_infinite_loop leaves the caller's stack in place,
// which keeps the App and everything the run set up alive for as long as the page lives.
namespace {

class WebRun {
 public:
  WebRun(App& app, std::optional<std::uint64_t> frames)
      : app_(app), world_(app.GetWorld()), frames_(frames), prefs_(world_) {}

  bool Open(std::ostream& err) {
    if (!canvas_.Open(err)) return false;
    pointer_.Attach(world_.GetInput(), canvas_);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, &WebRun::OnVisibility);
    emscripten_set_keypress_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &WebRun::OnKeyPress);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &WebRun::OnKeyDown);
    EmscriptenVisibilityChangeEvent v{};
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden) SetHidden(true);
    return true;
  }

  static void Frame(void* self) { static_cast<WebRun*>(self)->Frame(); }

 private:
  void Frame() {
    if (app_.QuitRequested() || (frames_ && done_ >= *frames_)) {
      Stop();
      return;
    }
    const double now = emscripten_get_now();
    if (app_.Paused()) {
      last_ = now;  // the time away is not game time
      return;
    }
    // The animation frame follows the display (120 Hz on some phones); the game's frame-rate
    // cap still holds. A little slack keeps a 60 Hz display from skipping every other frame.
    const int cap = world_.GetTime().TargetFrameRate();
    if (last_ > 0 && cap > 0 && now - last_ < 0.85 * 1000.0 / cap) return;

    canvas_.Fit();
    screen_.Apply(world_, canvas_.Width(), canvas_.Height());
    // World::Step clamps long frames to the clock's maximum delta time.
    const float seconds = last_ > 0 ? static_cast<float>((now - last_) / 1000.0) : 1.0f / 60.0f;
    last_ = now;
    world_.Step(seconds);
    canvas_.Draw(world_);
    ++done_;
    prefs_.AfterFrame();
  }

  void Stop() {
    emscripten_cancel_main_loop();
    app_.Shutdown();
    prefs_.SyncNow();
  }

  void SetHidden(bool hidden) {
    app_.SetPaused(hidden);
    // Going to the background is the last sure moment to store anything: the browser may drop
    // the page without another event.
    if (hidden) prefs_.SyncNow();
  }

  static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    static_cast<WebRun*>(self)->SetHidden(e->hidden);
    return EM_FALSE;
  }

  // Typing goes to the focused text field (the QA console's level number).
  static EM_BOOL OnKeyPress(int, const EmscriptenKeyboardEvent* e, void* self) {
    auto& run = *static_cast<WebRun*>(self);
    if (e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
    // A text key's name is the one character it types; named keys ("Enter", "Tab") are longer.
    const std::string key = e->key;
    const auto lead = static_cast<unsigned char>(key.empty() ? 0 : key[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0x20 || key.size() != length) return EM_FALSE;
    run.world_.GetUI().TypeText(key);
    return EM_TRUE;
  }
  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* self) {
    if (std::string(e->key) != "Backspace") return EM_FALSE;
    static_cast<WebRun*>(self)->world_.GetUI().Backspace();
    return EM_TRUE;
  }

  App& app_;
  World& world_;
  std::optional<std::uint64_t> frames_;
  WebCanvas canvas_;
  WebPointer pointer_;
  ScreenSync screen_;
  WebPrefsSync prefs_;
  std::uint64_t done_ = 0;
  double last_ = 0;
};

}  // namespace

int WindowRunner::Run(App& app, std::optional<std::uint64_t> frames, std::ostream& err) {
  WebRun run(app, frames);
  if (!run.Open(err)) return 1;
  // 0 frames per second: the browser's animation frames. Does not return (see above).
  emscripten_set_main_loop_arg(&WebRun::Frame, &run, 0, EM_TRUE);
  return 0;
}
