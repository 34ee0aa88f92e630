#include "game/ui/SaveNotice.h"

#include "core/SceneNode.h"
#include "core/Time.h"
#include "core/World.h"
#include "core/services/Services.h"

namespace {
// "<path>: <reason>" → "<reason>": the player needs the why, the path is in the terminal line.
std::string Reason(const PrefStore& prefs, const std::string& line) {
  const std::string prefix = prefs.Path() + ": ";
  return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line;
}
}  // namespace

std::string SaveNotice::Message() const {
  PrefStore& prefs = GetWorld().GetServices().Prefs();
  if (prefs.Path().empty()) return "";
  if (!prefs.Ok()) return "Progress is not saved this session: " + Reason(prefs, prefs.Error());
  if (prefs.UnsavedKeys() > 0)
    return "Progress could not be saved (" + Reason(prefs, prefs.LastWriteError()) + "); still trying";
  if (!prefs.KeptAside().empty() && GetWorld().GetTime().TimeSinceStart() < keptAsideSeconds)
    return "The saved progress could not be read; it was kept aside and a new save started";
  return "";
}

void SaveNotice::Update() {
  TextLabel* text = label.Get();
  if (!text) return;
  const std::string message = Message();
  if (text->Text() != message) text->SetText(message);
  if (text->Node().ActiveSelf() != !message.empty()) text->Node().SetActive(!message.empty());
}
