#pragma once
#include "core/Behaviour.h"
#include "core/Event.h"
#include "core/Ref.h"
#include "game/flow/ILevelProvider.h"

class GameC;
template <class T>
class TypeBuilder;

/// Turns the start of stored level n into level content: wraps n into the provider's level
/// range and asks the provider found on its own node (the first component there implementing
/// `ILevelProvider`) to load it, announcing the start and the end of each load.
///
/// Created: registers as `Instance` when no live controller is registered, then finds its
/// provider (a warning in the debug log when there is none). First frame: listens to the
/// registered game controller's `OnLevelStart`. Destroyed: stops listening.
class LevelsController : public Behaviour {
  static Ref<LevelsController> instance_;  // written only when a controller registers

 public:
  /// Raised at the start of every level load, before the provider is asked.
  Event<> OnLevelLoadingStart;
  /// Raised whenever the provider reports a finished load.
  Event<> OnLevelLoaded;

  /// The registered controller (empty before one is created and once it is destroyed).
  static inline const Ref<LevelsController>& Instance = instance_;

  /// The provider's level count, or 0 without a provider.
  int LevelsCount() const;

  /// Scene data: no fields; the provider is the one on the same node.
  static void Describe(TypeBuilder<LevelsController>& b);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  /// Raises `OnLevelLoadingStart`, then hands the wrapped index to the provider.
  void LoadLevel(int levelNumber);
  /// Raises `OnLevelLoadingStart`, then asks the provider to reload. Nothing calls it yet.
  void Reload();
  /// Forwards the provider's `OnLevelLoaded`.
  void TriggerEvent();

  Ref<ILevelProvider> levelProvider;
  Ref<GameC> levelStartSource_;  // controller whose OnLevelStart calls LoadLevel
};
