#include "game/persistence/SaveLoadSystem.h"

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeRegistry.h"
#include "core/services/Services.h"
#include "game/persistence/SaveDocument.h"

void SaveLoadSystem::Describe(TypeBuilder<SaveLoadSystem>& b) {
  b.Field("saveDelay", &SaveLoadSystem::saveDelay);
}

Ref<SaveLoadSystem> SaveLoadSystem::instance_;

void stored_value_detail::RequestSave() {
  // No registered system means a value was changed before the save system exists (or after its
  // world is gone): a programming error. The cell keeps the new value; nothing is written.
  if (SaveLoadSystem* system = SaveLoadSystem::Instance.Get()) system->Save();
}

void SaveLoadSystem::OnCreated() {
  if (!instance_.IsLive()) instance_ = this;
  Load();
  // Only a root node can be moved to the persistent scene; a nested system lives with its root.
  if (!Node().Parent()) GetWorld().DontDestroyOnLoad(Node());
  Services& services = GetWorld().GetServices();
  services.OnApplicationPause.Subscribe(this, &SaveLoadSystem::OnApplicationPause);
  services.OnApplicationQuit.Subscribe(this, &SaveLoadSystem::OnApplicationQuit);
  subscribed_ = true;
}

void SaveLoadSystem::OnDisable() {
  // An inactive node loses its routines, cooldown timers included: a running cooldown would then
  // never end and every later request would only be noted. Write what is waiting and go idle.
  if (Node().ActiveInHierarchy()) return;  // only this behaviour disabled: the timers run on
  WritePending();
  delay = 0;
}

void SaveLoadSystem::OnDestroyed() {
  WritePending();
  if (subscribed_) {
    Services& services = GetWorld().GetServices();
    services.OnApplicationPause.Unsubscribe(this, &SaveLoadSystem::OnApplicationPause);
    services.OnApplicationQuit.Unsubscribe(this, &SaveLoadSystem::OnApplicationQuit);
    subscribed_ = false;
  }
}

void SaveLoadSystem::Load() {
  data_ = std::make_unique<SaveLoadData>();
  Services& services = GetWorld().GetServices();
  PrefStore& prefs = services.Prefs();
  const std::string text = prefs.GetString(DataKey, "");
  if (text.empty()) return;  // first start: defaults; nothing is written before the first change

  const SaveDocument::ReadResult result = SaveDocument::Read(text, *data_);
  if (result.Clean()) return;
  if (!result.readable) {
    // The tree keeps its defaults and the next save replaces the stored text; keep that text
    // aside first so the player's progress can still be recovered by hand.
    prefs.SetString(UnreadableDataKey, text);
    services.Log().Warning(std::string("preference \"") + DataKey + "\": " + result.problems.front() +
                               "; defaults used, stored text kept under \"" + UnreadableDataKey + "\"",
                           this);
    return;
  }
  // Readable with some rejected values: those keep their defaults, the rest is used. The
  // original text is kept as well, since the next save drops the rejected values.
  prefs.SetString(UnreadableDataKey, text);
  for (const std::string& problem : result.problems)
    services.Log().Warning(std::string("preference \"") + DataKey + "\": " + problem +
                               "; default kept, stored text kept under \"" + UnreadableDataKey + "\"",
                           this);
}

void SaveLoadSystem::Save() {
  if (delay > 0) {
    needSave = true;
    return;
  }
  SaveData();
}

void SaveLoadSystem::SaveData() {
  if (!data_) return;
  Write();
  StartRoutine(SaveTimer());
}

void SaveLoadSystem::Write() {
  SaveDocument::WriteTo(*data_, buffer_);
  GetWorld().GetServices().Prefs().SetString(DataKey, buffer_);
  needSave = false;
}

// Every write starts one of these; all of them count down the one shared `delay`, so a write
// during a cooldown restarts it and the running timers end it together.
Routine SaveLoadSystem::SaveTimer() {
  delay = saveDelay;
  while (delay > 0) {
    co_await NextFrame{};
    delay -= GetWorld().GetTime().DeltaTime();
  }
  const bool pending = needSave;
  delay = 0;
  if (pending) SaveData();
}

void SaveLoadSystem::WritePending() {
  if (needSave && data_) Write();
}

void SaveLoadSystem::OnApplicationPause(bool paused) {
  if (!paused) return;
  WritePending();
  // The platform may end a background application without warning: make what was handed to
  // the store durable now.
  GetWorld().GetServices().Prefs().Flush();
}

void SaveLoadSystem::OnApplicationQuit() {
  WritePending();
  GetWorld().GetServices().Prefs().Flush();
}
