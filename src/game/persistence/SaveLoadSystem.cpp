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
  const bool registers = !instance_.IsLive();
  if (registers) instance_ = this;
  // Only the registered system keeps unreadable text aside and warns: a second one reads the
  // same store and would only repeat both.
  Load(registers);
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

std::string SaveLoadSystem::KeepAside(PrefStore& prefs, const std::string& baseKey, const std::string& text) {
  // The first incidents keep their own keys; only the last key is reused, so the oldest texts
  // (most likely the player's real progress) are never overwritten. A text kept before is not
  // kept twice.
  std::string key;
  for (int slot = 1; slot <= kUnreadableSlots; ++slot) {
    key = slot == 1 ? baseKey : baseKey + "." + std::to_string(slot);
    if (!prefs.HasKey(key) && !prefs.Foreign(key)) break;
    if (prefs.HasKey(key) && prefs.GetString(key) == text) return key;
  }
  prefs.SetString(key, text);
  return key;
}

void SaveLoadSystem::Load(bool report) {
  data_ = std::make_unique<SaveLoadData>();
  Services& services = GetWorld().GetServices();
  PrefStore& prefs = services.Prefs();
  const std::string where = std::string("preference \"") + DataKey + "\": ";
  if (const PrefStore::ForeignValue* foreign = prefs.Foreign(DataKey)) {
    // Not a text at all: the tree keeps its defaults, and the value is kept aside first.
    if (!report) return;
    const std::string bytes = foreign->bytes;
    const std::string kind = foreign->kind;
    const std::string key = KeepAside(prefs, UnreadableDataKey, bytes);
    services.Log().Warning(where + "stored as " + kind + ", not a text; defaults used, stored value kept under \"" +
                               key + "\"",
                           this);
    return;
  }
  const std::string text = prefs.GetString(DataKey, "");
  if (text.empty()) return;  // first start: defaults; nothing is written before the first change

  const SaveDocument::ReadResult result = SaveDocument::Read(text, *data_);
  if (result.Clean() || !report) return;
  // Unreadable: the tree keeps its defaults and the next save replaces the stored text. Readable
  // with some rejected values: those keep their defaults and the next save drops them. Either
  // way the original text is kept aside first so the player's progress can be recovered by hand.
  const std::string key = KeepAside(prefs, UnreadableDataKey, text);
  if (!result.readable) {
    services.Log().Warning(where + result.problems.front() + "; defaults used, stored text kept under \"" +
                               key + "\"",
                           this);
    return;
  }
  for (const std::string& problem : result.problems)
    services.Log().Warning(where + problem + "; default kept, stored text kept under \"" + key + "\"",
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
