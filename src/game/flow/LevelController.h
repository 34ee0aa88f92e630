#pragma once
#include "core/Behaviour.h"
#include "core/Event.h"
#include "core/Ref.h"
#include "core/SceneEvent.h"
#include "game/flow/LevelRoller.h"

class GameC;
class SceneNode;
template <class T>
class TypeBuilder;

/// The state of one level attempt: the level's tuning, the attempt's counters and the level's
/// scene events, to which the level's objects attach on their first frame through `Instance`.
///
/// Created: registers as `Instance` when no live level state is registered (none yet, or the
/// registered one is destroyed or marked for destruction, as the previous level's is while a new
/// level is put in place). First frame: hands `dropItemsTime` to the roller and asks for `Init`
/// at start-up, which only a level state present when the game started still gets.
class LevelController : public Behaviour {
  static Ref<LevelController> instance_;  // written only when a level state registers

 public:
  /// The registered level state (empty before one is created and once it is destroyed).
  static inline const Ref<LevelController>& Instance = instance_;

  /// Raised when `BonusAmount` is set, before the new value is stored.
  Event<> OnBonusChange;

  /// Parent of objects that leave the roller or the level's structure during a run (scene data).
  Ref<SceneNode> unparentObjectsHolder;

 private:
  Ref<LevelRoller> roller;

 public:
  /// Half width of the track in metres: the player's world X stays within ±trackBoundsX.
  float trackBoundsX = 3;
  /// Half length of the track in metres: the player's world Z stays within ±trackBoundsZ.
  float trackBoundsZ = 146;
  /// Seconds between items laid down in the bonus zone, handed to the roller on the first frame.
  float dropItemsTime = 0.02f;

 private:
  int coinsAmount = 0;
  int bonusAmount = 0;
  bool insideBonusZone = false;

 public:
  /// The attempt has ended; true when the player won.
  SceneEvent<bool> OnLvlEnd;
  /// The run starts (raised on every call of `LevelStart`).
  SceneEvent<> OnLvlStart;
  /// The roller has entered the bonus zone.
  SceneEvent<> OnBonusZone;

  /// The level's roller (scene data); nullptr when the level has none.
  LevelRoller* Roller() const { return roller.Get(); }

  /// Coins collected in this attempt. Setting stores the value, nothing else.
  int CoinsAmount() const { return coinsAmount; }
  void SetCoinsAmount(int value) { coinsAmount = value; }
  /// Bonus segments passed in this attempt. Setting raises `OnBonusChange` (listeners still read
  /// the old value), then stores the value.
  int BonusAmount() const { return bonusAmount; }
  void SetBonusAmount(int value);
  /// Whether the roller has entered the bonus zone. Setting stores the value, then raises
  /// `OnBonusZone` whatever the value.
  bool InsideBonusZone() const { return insideBonusZone; }
  void SetInsideBonusZone(bool value);

  /// Forwards the game controller's `OnLevelEnd` to `OnLvlEnd` (once, however often called).
  void Init();
  /// Raises `OnBonusZone` without changing `InsideBonusZone`.
  void EnterBonusZone();
  /// Takes this attempt's coins back out of the stored coin total (one stored change, held at
  /// the int range) and sets the counter to 0, so the coins are taken back once.
  void ResetCoinsAfterRestart();
  /// Counters of a new attempt: coins, bonus amount and inside-bonus-zone back to zero, quietly
  /// (no events). Called by the game controller each time a level is loaded.
  void BeginAttempt();
  /// A level load has begun while this level state was registered: its attempt is over, and a
  /// level end raised through it from now on (its level's objects may live on for some frames
  /// while the content is replaced) is ignored. Called by the levels controller at each start of
  /// a load or reload.
  void LoadBegun();
  /// The load has finished with this level state registered, so it serves the new attempt (a
  /// provider that keeps its content): its level ends count again.
  void LoadFinished();
  /// True between `LoadBegun` and `LoadFinished`.
  bool AttemptLeft() const { return attemptLeft_; }
  /// Ends the attempt: `OnLvlEnd`, then the game controller's `LevelEnd`, then the success or
  /// failure haptic pattern. Not guarded against repeats; ignored (with an info line in the
  /// debug log) once a load has left the attempt.
  void LevelEnd(bool playerWin);
  /// Raises `OnLvlStart`.
  void LevelStart();

  /// Scene-data fields "unparentObjectsHolder", "roller", "trackBoundsX", "trackBoundsZ",
  /// "dropItemsTime"; methods "LevelStart", "EnterBonusZone".
  static void Describe(TypeBuilder<LevelController>& b);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  void ForwardLevelEnd(bool playerWin);
  void HandDropTimeToRoller();

  Ref<GameC> initSource_;     // controller whose OnInitComplite calls Init
  Ref<GameC> forwardSource_;  // controller whose OnLevelEnd is forwarded
  bool attemptLeft_ = false;
};
