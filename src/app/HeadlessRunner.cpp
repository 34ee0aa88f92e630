#include "app/HeadlessRunner.h"

#include <csignal>

#include "app/App.h"
#include "core/World.h"

namespace {

// A signal handler can only talk to the program through a flag like this one; it is the
// app's only piece of process-wide state and lives just while a headless run is going.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) { interrupted = 1; }

// Turns SIGINT/SIGTERM into a quit request so that an endless headless run still ends with
// OnApplicationQuit and a flushed preference store.
class InterruptGuard {
 public:
  InterruptGuard() {
    interrupted = 0;
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &oldInt_);
    sigaction(SIGTERM, &sa, &oldTerm_);
  }
  ~InterruptGuard() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

}  // namespace

std::uint64_t HeadlessRunner::Run(App& app, std::optional<std::uint64_t> frames,
                                  const std::function<float(std::uint64_t frame)>& frameSeconds) {
  InterruptGuard guard;
  World& world = app.GetWorld();
  std::uint64_t done = 0;
  while (!app.QuitRequested() && (!frames || done < *frames)) {
    world.Step(frameSeconds ? frameSeconds(world.GetTime().FrameCount() + 1) : kFrameSeconds);
    ++done;
    if (interrupted) app.RequestQuit();
  }
  return done;
}
