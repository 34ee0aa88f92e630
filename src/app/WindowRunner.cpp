#include "app/WindowRunner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/DataLocation.h"
#include "app/KeepDriverLibrariesLoaded.h"
#include "app/Letterbox.h"
#include "app/ScreenSync.h"
#include "app/SdlHaptics.h"
#include "app/SdlSoundOutput.h"
#include "app/SoundBoard.h"
#include "core/World.h"
#include "core/input/Input.h"
#include "core/services/Services.h"
#include "core/ui/UIEventSystem.h"
#include "render/GlRenderer.h"
#include "render/PngFile.h"

namespace {

// Video drivers that draw into memory only: fine when asked for (tests, screenshots), but a
// player who gets one by SDL's fallback sees nothing while the game runs.
bool DrawsNowhere(const std::string& driver) { return driver == "offscreen" || driver == "dummy"; }

std::string AskedDriver() {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // also reads SDL_VIDEODRIVER
  return asked != nullptr ? asked : "";
}

bool Unset(const char* variable) {
  const char* value = std::getenv(variable);
  return value == nullptr || *value == '\0';
}

// Reasons known before SDL probes its drivers (which prints a misleading line of its own).
std::string ProblemBeforeProbing() {
#ifdef __linux__
  if (AskedDriver().empty() && Unset("DISPLAY") && Unset("WAYLAND_DISPLAY"))
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
#endif
  return "";
}

std::string ProblemOfChosenDriver() {
  const char* current = SDL_GetCurrentVideoDriver();
  if (current == nullptr) return "SDL has no video driver";
  const std::string driver = current;
  if (!DrawsNowhere(driver) || AskedDriver().find(driver) != std::string::npos) return "";
  return "SDL fell back to its '" + driver + "' video driver";
}

// Whether a sound device or sound server may be there to play on. Where neither is, SDL's
// probing of ALSA prints a dozen lines of alsa-lib errors before it gives up.
bool SoundOutputMayExist() {
#ifdef __linux__
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
    if (entry.path().filename().string().rfind("pcm", 0) == 0) return true;
  if (!Unset("PULSE_SERVER")) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  const std::filesystem::path dir = runtime;
  for (const char* socket : {"pulse/native", "pipewire-0"})
    if (std::filesystem::exists(dir / socket, ec)) return true;
  return false;
#else
  return true;
#endif
}

// Sound through SDL's dummy driver where there is nothing to play on, unless the player asked
// for a driver.
void ChooseAudioDriver() {
  if (Unset("SDL_AUDIODRIVER") && !SoundOutputMayExist())
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

// Owns SDL's video subsystem, the window and its GL context for the length of one run.
class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow() {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    // The window run is the program's only SDL user: shut all of it down, which also frees
    // what the video driver set up behind the subsystems.
    if (started_) SDL_Quit();
  }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // 0, or the run's exit code after one line on `err`.
  int Open(int width, int height, std::ostream& err) {
    if (std::string problem = ProblemBeforeProbing(); !problem.empty()) {
      err << "rollrun: no display to open a window on (" << problem << "; try --headless)\n";
      return WindowRunner::kNoDisplay;
    }
    // SDL turns SIGINT/SIGTERM into SDL_QUIT, so an interrupted window run still quits
    // through OnApplicationQuit and flushes the preferences.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    // A touch is the finger; SDL also reports it as the mouse, which is what we read.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      err << "rollrun: no display to open a window on (" << SDL_GetError() << "; try --headless)\n";
      return WindowRunner::kNoDisplay;
    }
    started_ = true;
    if (std::string problem = ProblemOfChosenDriver(); !problem.empty()) {
      err << "rollrun: no display to open a window on (" << problem << "; set SDL_VIDEODRIVER or try --headless)\n";
      return WindowRunner::kNoDisplay;
    }
    // OpenGL 3.3 core where there is one, else OpenGL ES 3.0 (the same shaders serve both).
    const struct {
      int profile, major, minor;
    } wanted[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
    std::string error;
    for (const auto& w : wanted) {
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, w.profile);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, w.major);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, w.minor);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      window_ = SDL_CreateWindow("rollrun", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                 height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
      if (window_ != nullptr) context_ = SDL_GL_CreateContext(window_);
      if (context_ != nullptr) break;
      error = SDL_GetError();
      if (window_ != nullptr) SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
    if (context_ == nullptr) {
      err << "rollrun: cannot open an OpenGL 3.3 or OpenGL ES 3.0 window: " << error << '\n';
      return 1;
    }
    KeepDriverLibrariesLoaded();
    SDL_SetWindowMinimumSize(window_, 180, 320);
    return 0;
  }

  SDL_Window* Get() const { return window_; }
  void DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool started_ = false;
};

// Turns the left mouse button (and touches, which SDL also reports as the mouse) into the
// primary pointer: pixels of the game's area of the drawable, origin bottom-left, y up.
class PointerFeed {
 public:
  PointerFeed(SDL_Window* window, const Letterbox::Area& area) : window_(window), area_(area) {}

  void Handle(Input& input, const SDL_Event& e) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) return;
        held_ = true;
        input.SetPointer(true, ToScreen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) return;
        held_ = false;
        input.SetPointer(false, ToScreen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        input.SetPointer(held_, ToScreen(e.motion.x, e.motion.y));
        break;
      default:
        break;
    }
  }

 private:
  Vec2 ToScreen(int x, int y) const {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    return Letterbox::ToArea(x, y, w, h, pw, ph, area_);
  }

  SDL_Window* window_;
  const Letterbox::Area& area_;  // the run's, updated every frame
  bool held_ = false;
};

// Escape, or Q while no text field takes typing, quits as closing the window does.
bool IsQuitKey(World& world, const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN || e.key.repeat != 0) return false;
  if (e.key.keysym.sym == SDLK_ESCAPE) return true;
  return e.key.keysym.sym == SDLK_q && world.GetUI().FocusedInput() == nullptr;
}

// Applies one SDL event to the app. Lifecycle events of phones and the desktop window's
// minimise/restore both map to OnApplicationPause (the save system flushes on it).
void HandleEvent(App& app, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      app.RequestQuit();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      app.SetPaused(true);
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      app.SetPaused(false);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          app.SetPaused(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          app.SetPaused(false);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

// What the world's render phase draws into and whether a screenshot is due.
struct RenderTarget {
  GlRenderer* renderer = nullptr;
  int width = 0;  // the drawable's pixels
  int height = 0;
  Letterbox::Area area;  // where the game is drawn in them
  std::string screenshotFile;
  double screenshotAt = 0;
  bool screenshotDone = false;
  std::string error;
};

void RenderPhase(App& app, RenderTarget& target) {
  World& world = app.GetWorld();
  const Letterbox::Area& a = target.area;
  const float* bars = WindowRunner::kBars;
  target.renderer->DrawIn(world, a.x, a.y, a.width, a.height, target.width, target.height,
                          Color(bars[0], bars[1], bars[2], 1.0f));
  if (target.screenshotFile.empty() || target.screenshotDone ||
      world.GetTime().TimeSinceStart() + 1e-9 < target.screenshotAt)
    return;
  target.screenshotDone = true;
  const auto pixels = GlRenderer::ReadPixels(target.width, target.height);
  WritePng(target.screenshotFile, target.width, target.height, pixels, target.error);
  app.RequestQuit();
}

double Quantile(std::vector<double> samples, double quantile) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto i = static_cast<std::size_t>(quantile * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(i, samples.size() - 1)];
}

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The frame-time figures of a bounded --bench-frames run, and the line that reports them.
class FrameFigures {
 public:
  void Add(double frameSeconds, const DrawFigures& drawn) {
    frameTimes_.push_back(frameSeconds);
    triangles_.push_back(static_cast<double>(drawn.triangles));
    drawCalls_.push_back(static_cast<double>(drawn.drawCalls));
  }
  std::size_t Count() const { return frameTimes_.size(); }

  void WriteLine(std::ostream& out, std::uint64_t frames, const RenderTarget& target, std::int64_t startedAtNs,
                 std::int64_t firstFrameNs) const {
    nlohmann::ordered_json line;
    line["bench_frames"] = frames;
    line["width"] = target.width;
    line["height"] = target.height;
    line["median_ms"] = Quantile(frameTimes_, 0.5) * 1000.0;
    line["p99_ms"] = Quantile(frameTimes_, 0.99) * 1000.0;
    // Triangles sent to be drawn per frame (scene after culling, and the UI).
    line["triangles_median"] = static_cast<std::uint64_t>(Quantile(triangles_, 0.5));
    line["triangles_max"] = static_cast<std::uint64_t>(Quantile(triangles_, 1.0));
    line["draw_calls_median"] = static_cast<std::uint64_t>(Quantile(drawCalls_, 0.5));
    line["startup_ms"] =
        startedAtNs != 0 && firstFrameNs != 0 ? static_cast<double>(firstFrameNs - startedAtNs) / 1e6 : 0.0;
    line["gl"] = GlRenderer::ContextDescription();
    out << line.dump() << '\n';
    out.flush();
  }

 private:
  std::vector<double> frameTimes_, triangles_, drawCalls_;
};

// How the frames of a run follow each other. Screenshots and frame-time figures want every frame
// drawn as fast as it can be, on the same fixed steps as a headless run.
struct Pacing {
  bool bench = false;
  bool asFastAsPossible = false;
  std::function<float(std::uint64_t)> frameSeconds;  // unset: real time
  std::optional<std::uint64_t> frames;

  static Pacing Of(const Options& options, const WindowRun& run) {
    Pacing p;
    p.bench = options.benchFrames.has_value();
    p.asFastAsPossible = p.bench || !options.screenshotFile.empty();
    p.frameSeconds = run.frameSeconds;
    if (!p.frameSeconds && p.asFastAsPossible) p.frameSeconds = [](std::uint64_t) { return 1.0f / 60.0f; };
    p.frames = run.frames;
    if (p.bench && (!p.frames || *p.frames > *options.benchFrames)) p.frames = options.benchFrames;
    return p;
  }
};

// Everything SDL has queued since the last frame: lifecycle and quit keys always, the mouse and
// typing when the mouse is the finger. The world clears the pointer reports at the end of each
// frame, so these are for the next one.
void PollEvents(App& app, const WindowRun& run, PointerFeed& pointer) {
  World& world = app.GetWorld();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    HandleEvent(app, e);
    if (IsQuitKey(world, e)) app.RequestQuit();
    if (!run.pointerFromMouse) continue;
    pointer.Handle(world.GetInput(), e);
    // Typing goes to the focused text field (the QA console's level number).
    if (e.type == SDL_TEXTINPUT) world.GetUI().TypeText(e.text.text);
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE) world.GetUI().Backspace();
  }
}

// A desktop has no gyroscope: the arrow keys turn the "phone" at 1 rad/s instead.
void GyroFromArrowKeys(Input& input) {
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  input.SetGyro(Vec3(static_cast<float>(keys[SDL_SCANCODE_UP] - keys[SDL_SCANCODE_DOWN]),
                     static_cast<float>(keys[SDL_SCANCODE_LEFT] - keys[SDL_SCANCODE_RIGHT]), 0.0f));
}

// The run's own failures, told once it has ended: a screenshot that could not be written or was
// never reached.
int ScreenshotOutcome(const World& world, const RenderTarget& target, std::ostream& err) {
  if (!target.error.empty()) {
    err << "rollrun: " << target.error << '\n';
    return 1;
  }
  if (!target.screenshotFile.empty() && !target.screenshotDone) {
    err << "rollrun: " << target.screenshotFile << ": the run ended at " << world.GetTime().TimeSinceStart()
        << " s of game time, before --at " << target.screenshotAt << "; no screenshot written\n";
    return 1;
  }
  return 0;
}

}  // namespace

std::string WindowRunner::DisplayProblem() {
  if (std::string problem = ProblemBeforeProbing(); !problem.empty()) return problem;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SDL_GetError();
  std::string problem = ProblemOfChosenDriver();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  return problem;
}

int WindowRunner::Run(App& app, std::optional<std::uint64_t> frames, std::ostream& err) {
  WindowRun run;
  run.frames = frames;
  return Run(app, run, err);
}

int WindowRunner::Run(App& app, const WindowRun& run, std::ostream& err) {
  const Options& options = app.GetOptions();
  SdlWindow window;
  // A test's own window size first, then --size, then the design's portrait window.
  const auto size = options.size.value_or(Options::ScreenSize{kWidth, kHeight});
  if (int code = window.Open(run.width > 0 ? run.width : size.width,
                             run.height > 0 ? run.height : size.height, err);
      code != 0)
    return code;
  World& world = app.GetWorld();

  GlRenderer renderer;
  std::string error;
  if (!renderer.Init({options.fontPath, DataLocation::Resolve(options.dataDir)}, error)) {
    err << "rollrun: " << error << '\n';
    return 1;
  }
  RenderTarget target;
  target.renderer = &renderer;
  target.screenshotFile = options.screenshotFile;
  target.screenshotAt = options.screenshotAt.value_or(0.0);
  // Declared after what it draws with, so the hook goes before they do.
  const PhaseHook renderHook =
      world.AddPhaseHook(FramePhase::Render, [&app, &target] { RenderPhase(app, target); });

  // Destroyed before the world (declared after the app's world), which removes its sink.
  SdlHaptics haptics;
  haptics.Install(world.GetServices().GetHaptics());
  ChooseAudioDriver();
  SoundBoard sound(world);
  sound.Open(std::make_unique<SdlSoundOutput>());

  const Pacing pacing = Pacing::Of(options, run);
  SDL_GL_SetSwapInterval(pacing.asFastAsPossible ? 0 : 1);

  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  auto seconds = [&](Uint64 from, Uint64 to) { return static_cast<double>(to - from) / ticksPerSecond; };
  PointerFeed pointer(window.Get(), target.area);
  ScreenSync screen;
  FrameFigures figures;
  std::int64_t firstFrameNs = 0;
  Uint64 last = SDL_GetPerformanceCounter();
  std::uint64_t done = 0;
  while (!app.QuitRequested() && (!pacing.frames || done < *pacing.frames)) {
    PollEvents(app, run, pointer);
    if (app.QuitRequested()) break;
    if (app.Paused() && !pacing.frameSeconds) {
      // Nothing runs in the background; wake up for the event that brings the app back.
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 250)) HandleEvent(app, e);
      last = SDL_GetPerformanceCounter();  // the time away is not game time
      continue;
    }

    window.DrawableSize(target.width, target.height);
    target.area = Letterbox::Fit(target.width, target.height);
    screen.Apply(world, target.area.width, target.area.height);
    if (run.pointerFromMouse) GyroFromArrowKeys(world.GetInput());

    const Uint64 frameStart = SDL_GetPerformanceCounter();
    // World::Step clamps long frames to the clock's maximum delta time.
    const float dt = pacing.frameSeconds ? pacing.frameSeconds(world.GetTime().FrameCount() + 1)
                                  : static_cast<float>(seconds(last, frameStart));
    world.Step(dt);
    last = frameStart;
    if (pacing.bench) GlRenderer::Finish();  // count the drawing, not just its queueing
    SDL_GL_SwapWindow(window.Get());
    if (done == 0) firstFrameNs = NowNs();
    // Figures are kept only for the bounded --bench-frames run.
    if (pacing.bench) figures.Add(seconds(frameStart, SDL_GetPerformanceCounter()), renderer.LastFrame());
    ++done;

    const int cap = world.GetTime().TargetFrameRate();
    if (cap > 0 && !pacing.asFastAsPossible) {
      const double left = 1.0 / cap - seconds(frameStart, SDL_GetPerformanceCounter());
      if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000.0));
    }
  }

  if (run.figuresKept != nullptr) *run.figuresKept = figures.Count();
  if (int code = ScreenshotOutcome(world, target, err); code != 0) return code;
  if (pacing.bench && run.out != nullptr) figures.WriteLine(*run.out, done, target, run.startedAtNs, firstFrameNs);
  return 0;
}
