#pragma once
#include <memory>
#include <string>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "game/persistence/SaveLoadData.h"

template <class T>
class TypeBuilder;
class PrefStore;

/// Owns the save tree and keeps it in the preference store under "Data".
///
/// Created in the main scene: reads the tree when it is created and registers as `Instance`
/// when no live save system is registered (only the registered one reports unreadable text). Every change of a stored value asks for `Save()`,
/// which writes at once after a quiet period; requests during the `saveDelay` cooldown that
/// follows each write are only noted and written together, by one write, when it runs out.
/// A request still waiting when the application quits, goes to the background, or the system is
/// destroyed or its node deactivated is written then, so no progress is lost.
class SaveLoadSystem : public Behaviour {
  static Ref<SaveLoadSystem> instance_;  // written only when a system registers

 public:
  /// Scene-data fields: "saveDelay" (seconds).
  static void Describe(TypeBuilder<SaveLoadSystem>& b);

  /// The registered save system (empty before one is created and once its world is gone).
  static inline const Ref<SaveLoadSystem>& Instance = instance_;

  /// Where an unreadable stored text is kept when it is replaced by defaults, so nothing the
  /// player had is thrown away: the first incident under this key, later ones under
  /// "Data.unreadable.2" … ".5"; the last key takes every incident after that, so the earliest
  /// texts stay. The warning names the key used.
  static constexpr const char* UnreadableDataKey = "Data.unreadable";
  static constexpr int kUnreadableSlots = 5;

  /// Keeps `text` aside under `baseKey`, or "<baseKey>.2" … ".5" when taken, with the rule
  /// above; returns the key used (the one already holding the same text, if any).
  static std::string KeepAside(PrefStore& prefs, const std::string& baseKey, const std::string& text);

  /// The tree; null until the system has been created (loaded). Owned by the system.
  SaveLoadData* Data() const { return data_.get(); }

  /// Throttled request: writes now when no cooldown runs, else notes it for the cooldown's end.
  void Save();
  /// Immediate write of the whole tree, then a new cooldown. Nothing happens before loading.
  void SaveData();

  /// Seconds of cooldown after each write (0 or less: no throttling). Scene data sets it too.
  float SaveDelay() const { return saveDelay; }
  void SetSaveDelay(float seconds) { saveDelay = seconds; }

 protected:
  void OnCreated() override;
  void OnDisable() override;
  void OnDestroyed() override;

 private:
  Routine SaveTimer();
  /// Reads the tree; with `report`, keeps unreadable or partly rejected text aside and warns.
  void Load(bool report);
  /// Writes the document under DataKey and clears needSave, without starting a cooldown.
  void Write();
  /// Writes a request still waiting for the cooldown's end (quit, background, destruction).
  void WritePending();
  void OnApplicationPause(bool paused);
  void OnApplicationQuit();

  static constexpr const char* DataKey = "Data";

  float saveDelay = 1;
  float delay = 0;
  bool needSave = false;
  std::unique_ptr<SaveLoadData> data_;
  std::string buffer_;  // reused document text, so a write allocates as little as possible
  bool subscribed_ = false;
};
