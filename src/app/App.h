#pragma once
#include <iosfwd>
#include <memory>
#include <string>

#include "app/Options.h"
#include "core/PhaseHook.h"

class World;

/// One run of the game: owns the World, puts the durable preference store into its services,
/// registers the game's types and loads the main scene. The runners (headless or window) drive
/// its frames; `Shutdown` ends the run cleanly. Game thread only.
class App {
 public:
  /// `err` receives the one-line errors; it must outlive the App.
  App(Options options, std::ostream& err);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  /// Opens the preference store, registers the game types and loads the main scene (the first
  /// one of `<data>/scenes.json`). Returns 0, or 1 after printing one line on `err` when the
  /// preference file or a data file is broken (nothing is written to a broken file). Headless
  /// and autoplay runs without `--prefs` keep their preferences in memory.
  int Start();

  /// The world of this run; valid from construction until destruction.
  World& GetWorld() { return *world_; }
  const Options& GetOptions() const { return options_; }

  /// True once a scene load failed during the run (the run then stops with exit code 1).
  bool LevelLoadFailed() const { return levelLoadFailed_; }

  /// Asks the runners to stop after the current frame. Safe to call from a frame hook.
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  /// Raises the services' OnApplicationPause(paused) when it changes the paused state.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }

  /// Ends the run: raises OnApplicationQuit once and flushes the preference store. Returns 0,
  /// or 1 after printing the store's last write error when a write could not be made durable.
  /// Safe to call more than once (later calls only report).
  int Shutdown();

 private:
  int LoadMainScene(const std::string& dataDir);

  Options options_;
  std::ostream& err_;
  std::unique_ptr<World> world_;
  PhaseHook levelFailHook_;  // after world_: removed before it
  bool quitRequested_ = false;
  bool paused_ = false;
  bool quitRaised_ = false;
  bool levelLoadFailed_ = false;
};
