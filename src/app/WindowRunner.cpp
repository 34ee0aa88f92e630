#include "app/WindowRunner.h"

#include <SDL.h>

#include <ostream>

#include "app/App.h"
#include "app/ScreenSync.h"
#include "app/SdlHaptics.h"
#include "core/World.h"
#include "core/ui/UIEventSystem.h"
#include "core/input/Input.h"
#include "core/services/Services.h"

namespace {

// Owns SDL's video subsystem and the window for the length of one run.
class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow() {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    // The window run is the program's only SDL user: shut all of it down, which also frees
    // what the video driver set up behind the subsystems.
    if (started_) SDL_Quit();
  }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool Open(std::ostream& err) {
    // SDL turns SIGINT/SIGTERM into SDL_QUIT, so an interrupted window run still quits
    // through OnApplicationQuit and flushes the preferences.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    // A touch is the finger; SDL also reports it as the mouse, which is what we read.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // The plain clear colour goes through the driver's own software framebuffer; letting SDL
    // put a GL renderer behind it would load a GL driver just to fill a rectangle.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      err << "rollrun: cannot open a window: " << SDL_GetError() << " (try --headless)\n";
      return false;
    }
    started_ = true;
    window_ = SDL_CreateWindow("rollrun", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WindowRunner::kWidth,
                               WindowRunner::kHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
      err << "rollrun: cannot open a window: " << SDL_GetError() << " (try --headless)\n";
      return false;
    }
    return true;
  }

  void Clear() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // re-fetched: resizing replaces it
    if (surface == nullptr) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x8c, 0xc8, 0xf0));
    SDL_UpdateWindowSurface(window_);
  }

  SDL_Window* Get() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  bool started_ = false;
};

// Turns the left mouse button (and touches, which SDL also reports as the mouse) into the
// primary pointer: screen pixels of the drawable, origin bottom-left, y up.
class PointerFeed {
 public:
  explicit PointerFeed(SDL_Window* window) : window_(window) {}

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
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    // High-density displays have more drawable pixels than window units.
    const float sx = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
    const float sy = h > 0 ? static_cast<float>(ph) / static_cast<float>(h) : 1.0f;
    return Vec2(static_cast<float>(x) * sx, static_cast<float>(ph) - static_cast<float>(y) * sy);
  }

  SDL_Window* window_;
  bool held_ = false;
};

// Applies one SDL event to the app. Lifecycle events of phones and the desktop window's
// minimise/restore both map to OnApplicationPause.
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

}  // namespace

int WindowRunner::Run(App& app, std::optional<std::uint64_t> frames, std::ostream& err) {
  SdlWindow window;
  if (!window.Open(err)) return 1;
  World& world = app.GetWorld();
  // Destroyed before the world (declared after the app's world), which removes its sink.
  SdlHaptics haptics;
  haptics.Install(world.GetServices().GetHaptics());

  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  auto seconds = [&](Uint64 from, Uint64 to) { return static_cast<double>(to - from) / ticksPerSecond; };
  Input& input = world.GetInput();
  PointerFeed pointer(window.Get());
  ScreenSync screen;
  Uint64 last = SDL_GetPerformanceCounter();
  std::uint64_t done = 0;
  while (!app.QuitRequested() && (!frames || done < *frames)) {
    // The world clears the pointer reports at the end of each frame; these are for the next.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      HandleEvent(app, e);
      pointer.Handle(input, e);
      // Typing goes to the focused text field (the QA console's level number).
      if (e.type == SDL_TEXTINPUT) world.GetUI().TypeText(e.text.text);
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE) world.GetUI().Backspace();
    }
    if (app.QuitRequested()) break;
    if (app.Paused()) {
      // Nothing runs in the background; wake up for the event that brings the app back.
      if (SDL_WaitEventTimeout(&e, 250)) HandleEvent(app, e);
      last = SDL_GetPerformanceCounter();  // the time away is not game time
      continue;
    }

    int pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSizeInPixels(window.Get(), &pixelWidth, &pixelHeight);
    screen.Apply(world, pixelWidth, pixelHeight);

    const Uint64 frameStart = SDL_GetPerformanceCounter();
    // World::Step clamps long frames to the clock's maximum delta time.
    world.Step(static_cast<float>(seconds(last, frameStart)));
    last = frameStart;
    window.Clear();
    ++done;

    const int cap = world.GetTime().TargetFrameRate();
    if (cap > 0) {
      const double left = 1.0 / cap - seconds(frameStart, SDL_GetPerformanceCounter());
      if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000.0));
    }
  }
  return 0;
}
