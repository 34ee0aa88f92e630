#include "game/ui/SaveNotice.h"

#include "core/SceneNode.h"
#include "core/Time.h"
#include "core/World.h"
#include "core/services/Services.h"

std::string SaveNotice::Message() const {
  // Short lines: the screen is narrow; the terminal line says the whole why.
  PrefStore& prefs = GetWorld().GetServices().Prefs();
  if (prefs.Path().empty()) return "";
  if (!prefs.Ok()) {
    const std::string& why = prefs.Error();
    if (why.find("another instance") != std::string::npos)
      return "The game is open twice: progress is not saved here";
    if (why.find("read-only") != std::string::npos) return "The save file is read-only: progress is not saved";
    return "Progress cannot be saved this session";
  }
  const double now = GetWorld().GetTime().TimeSinceStart();
  if (prefs.UnsavedKeys() > 0 && now < failureUntil_) {
    if (toldFailure_.find("full") != std::string::npos)
      return "Progress could not be saved (disk full?); still trying";
    return "Progress could not be saved; still trying";
  }
  if (!prefs.KeptAside().empty() && now < keptAsideSeconds)
    return "The old save was unreadable: kept aside, new save started";
  return "";
}

void SaveNotice::WatchWrites() {
  PrefStore& prefs = GetWorld().GetServices().Prefs();
  const bool failing = prefs.UnsavedKeys() > 0;
  if (failing) {
    // The store retries on its own; the player hears of a failure once, not for as long as
    // it lasts, and anew only when it is news: a new kind of failure, or one after a success.
    std::string why = prefs.LastWriteError();
    if (!failing_ || why != toldFailure_) {
      toldFailure_ = std::move(why);
      failureUntil_ = GetWorld().GetTime().TimeSinceStart() + failureSeconds;
    }
  }
  failing_ = failing;
}

void SaveNotice::Update() {
  TextLabel* text = label.Get();
  if (!text) return;
  WatchWrites();
  const std::string message = Message();
  if (text->Text() != message) text->SetText(message);
  if (text->Node().ActiveSelf() != !message.empty()) text->Node().SetActive(!message.empty());
}
