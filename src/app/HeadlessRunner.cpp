#include "app/HeadlessRunner.h"

#include <csignal>

#include "app/App.h"
#include "app/ScreenSync.h"
#include "core/World.h"

namespace {

// A signal handler can only talk to the program through a flag like this one; it is the
// app's only piece of process-wide state. It is clear whenever no Interrupts is alive (a
// signal then takes its default course), so a new one starts clear without resetting it: a
// signal caught by an outer one during start-up is still seen by the run's inner one.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) { interrupted = 1; }

}  // namespace

struct HeadlessRunner::Interrupts::Saved {
  struct sigaction oldInt {};
  struct sigaction oldTerm {};
  bool outermost = false;
};

HeadlessRunner::Interrupts::Interrupts() : saved_(std::make_unique<Saved>()) {
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, &saved_->oldInt);
  sigaction(SIGTERM, &sa, &saved_->oldTerm);
  saved_->outermost = saved_->oldTerm.sa_handler != OnInterrupt;
}

HeadlessRunner::Interrupts::~Interrupts() {
  sigaction(SIGINT, &saved_->oldInt, nullptr);
  sigaction(SIGTERM, &saved_->oldTerm, nullptr);
  if (saved_->outermost) interrupted = 0;
}

std::uint64_t HeadlessRunner::Run(App& app, std::optional<std::uint64_t> frames,
                                  const std::function<float(std::uint64_t frame)>& frameSeconds) {
  Interrupts guard;
  World& world = app.GetWorld();
  std::uint64_t done = 0;
  // Without --size the world keeps the design resolution it was made with.
  const auto& size = app.GetOptions().size;
  ScreenSync screen;
  while (!app.QuitRequested() && (!frames || done < *frames)) {
    if (size) screen.Apply(world, size->width, size->height);
    world.Step(frameSeconds ? frameSeconds(world.GetTime().FrameCount() + 1) : kFrameSeconds);
    ++done;
    if (interrupted) app.RequestQuit();
  }
  return done;
}
