#include "app/web/WebPage.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "app/App.h"
#include "app/web/WebSoundOutput.h"
#include "core/World.h"
#include "core/services/Services.h"
#include "core/ui/UIEventSystem.h"

struct WebPageCallbacks {
  static EM_BOOL Visibility(int, const EmscriptenVisibilityChangeEvent* e, void* page) {
    static_cast<WebPage*>(page)->SetHidden(e->hidden);
    return EM_FALSE;
  }

  // True: the default is prevented, which is what asks the browser to restore the context.
  static EM_BOOL ContextLost(int, const void*, void* page) {
    static_cast<WebPage*>(page)->SetContextLost(true);
    return EM_TRUE;
  }
  static EM_BOOL ContextRestored(int, const void*, void* page) {
    static_cast<WebPage*>(page)->SetContextLost(false);
    return EM_TRUE;
  }

  // Typing goes to the focused text field (the QA console's level number).
  static EM_BOOL KeyPress(int, const EmscriptenKeyboardEvent* e, void* page) {
    if (e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
    // A text key's name is the one character it types; named keys ("Enter", "Tab") are longer.
    const std::string key = e->key;
    const auto lead = static_cast<unsigned char>(key.empty() ? 0 : key[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0x20 || key.size() != length) return EM_FALSE;
    static_cast<WebPage*>(page)->world_.GetUI().TypeText(key);
    return EM_TRUE;
  }
  static EM_BOOL KeyDown(int, const EmscriptenKeyboardEvent* e, void* page) {
    if (std::string(e->key) != "Backspace") return EM_FALSE;
    static_cast<WebPage*>(page)->world_.GetUI().Backspace();
    return EM_TRUE;
  }
};

WebPage::WebPage(App& app, std::optional<std::uint64_t> frames, std::function<float(std::uint64_t)> frameSeconds)
    : app_(app),
      world_(app.GetWorld()),
      frames_(frames),
      frameSeconds_(std::move(frameSeconds)),
      prefs_(world_),
      status_(world_) {}

WebPage::~WebPage() { Close(); }

bool WebPage::Open(const RenderConfig& config, std::ostream& err) {
  if (!canvas_.Open(config, err)) return false;
  open_ = true;
  if (!frameSeconds_) pointer_.Attach(world_.GetInput(), canvas_);
  buttons_.Attach(world_, canvas_);
  haptics_.Install(world_.GetServices().GetHaptics());
  emscripten_set_visibilitychange_callback(this, EM_FALSE, &WebPageCallbacks::Visibility);
  emscripten_set_keypress_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &WebPageCallbacks::KeyPress);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &WebPageCallbacks::KeyDown);
  emscripten_set_webglcontextlost_callback(WebCanvas::kSelector, this, EM_FALSE, &WebPageCallbacks::ContextLost);
  emscripten_set_webglcontextrestored_callback(WebCanvas::kSelector, this, EM_FALSE, &WebPageCallbacks::ContextRestored);
  EmscriptenVisibilityChangeEvent v{};
  if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden) SetHidden(true);
  return true;
}

void WebPage::Close() {
  if (!open_) return;
  open_ = false;
  pointer_.Detach();
  buttons_.Detach();
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
  emscripten_set_keypress_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
  emscripten_set_webglcontextlost_callback(WebCanvas::kSelector, nullptr, EM_FALSE, nullptr);
  emscripten_set_webglcontextrestored_callback(WebCanvas::kSelector, nullptr, EM_FALSE, nullptr);
  prefs_.SyncNow();
  status_.Quit();
}

bool WebPage::Frame(double time) {
  if (app_.QuitRequested() || (frames_ && done_ >= *frames_)) return false;
  // Sideways on a phone the page shows its "turn your phone" prompt over the paused game.
  const bool turned = EM_ASM_INT({ return window.rollrun && window.rollrun.turned ? 1 : 0; }) != 0;
  if (turned != turned_) {
    turned_ = turned;
    UpdatePause();
  }
  if (app_.Paused()) {
    last_ = 0;  // the time away is not game time
    return true;
  }
  // Paced by the animation frame's own timestamp (the display's vsync), not by when the callback
  // happens to run: a frame is drawn when its time has come within a quarter of the cap's
  // interval, so a 60 Hz display at a 60 fps cap draws every frame it offers, a 120 Hz one every
  // other, and a 144 Hz one alternates between two and three.
  const int cap = world_.GetTime().TargetFrameRate();
  const double interval = cap > 0 ? 1000.0 / cap : 0.0;
  if (last_ > 0 && time < next_ - 0.25 * interval) return true;
  next_ = last_ > 0 ? std::max(next_ + interval, time + 0.75 * interval) : time + interval;

  const double start = emscripten_get_now();
  canvas_.Fit();
  screen_.Apply(world_, canvas_.Width(), canvas_.Height());
  if (frameSeconds_) {
    StepReplay(last_ > 0 ? (time - last_) / 1000.0 : 0.0);
  } else {
    // World::Step clamps long frames to the clock's maximum delta time.
    world_.Step(last_ > 0 ? static_cast<float>((time - last_) / 1000.0) : 1.0f / 60.0f);
    ++done_;
  }
  last_ = time;
  canvas_.Draw(world_);
  if (!sound_) {
    // Synthesising the effects takes a while on a slow phone, and nothing can sound before the
    // player's first touch anyway: the first frame is shown without waiting for it.
    sound_ = std::make_unique<SoundBoard>(world_);
    sound_->Open(std::make_unique<WebSoundOutput>());
  }
  prefs_.AfterFrame();
  status_.AfterFrame(emscripten_get_now() - start);
  return true;
}

void WebPage::StepReplay(double realSeconds) {
  // A replay's steps are fixed, so how many run per drawn frame changes nothing of its outcome:
  // where the browser draws slower than the recording ran (a slow phone, software WebGL), a few
  // steps per frame keep it at the recording's speed instead of dragging it out.
  constexpr int kMostStepsPerFrame = 8;
  replayBehind_ = std::min(replayBehind_ + realSeconds, 0.5);
  for (int step = 0; step < kMostStepsPerFrame; ++step) {
    if (app_.QuitRequested() || (frames_ && done_ >= *frames_)) break;
    const float seconds = frameSeconds_(world_.GetTime().FrameCount() + 1);
    world_.Step(seconds);
    ++done_;
    replayBehind_ -= seconds;
    if (replayBehind_ <= 0) break;
  }
  replayBehind_ = std::max(replayBehind_, 0.0);
}

void WebPage::UpdatePause() {
  const bool paused = hidden_ || turned_ || lost_;
  app_.SetPaused(paused);
  status_.SetPaused(paused);
}

void WebPage::SetContextLost(bool lost) {
  if (lost == lost_) return;
  lost_ = lost;
  if (!lost) {
    std::ostringstream why;
    if (!canvas_.Restore(why)) {
      const std::string line = why.str();
      EM_ASM({ if (window.rollrunFail) window.rollrunFail('The game cannot draw any more', UTF8ToString($0)); },
             line.c_str());
      return;  // stays paused
    }
    status_.ContextRestored();
  }
  UpdatePause();
}

void WebPage::SetHidden(bool hidden) {
  hidden_ = hidden;
  UpdatePause();
  // Going to the background is the last sure moment to store anything: the browser may drop
  // the page without another event.
  if (hidden) prefs_.SyncNow();
}
