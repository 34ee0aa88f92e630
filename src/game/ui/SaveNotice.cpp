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
  if (prefs.UnsavedKeys() > 0) return "Progress could not be saved (disk full?); still trying";
  if (!prefs.KeptAside().empty() && GetWorld().GetTime().TimeSinceStart() < keptAsideSeconds)
    return "The old save was unreadable: kept aside, new save started";
  return "";
}

void SaveNotice::Update() {
  TextLabel* text = label.Get();
  if (!text) return;
  const std::string message = Message();
  if (text->Text() != message) text->SetText(message);
  if (text->Node().ActiveSelf() != !message.empty()) text->Node().SetActive(!message.empty());
}
