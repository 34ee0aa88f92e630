#include "game/flow/QAConsole.h"

#include <climits>
#include <cstdint>

#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/scene/SceneManager.h"
#include "core/ui/ButtonView.h"
#include "core/ui/TextInput.h"
#include "core/ui/TextLabel.h"
#include "game/persistence/SLS.h"

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

void QAConsole::Describe(TypeBuilder<QAConsole>& b) {
  b.Field("showQAConsoleButton", &QAConsole::showQAConsoleButton);
  b.Field("qaPanel", &QAConsole::qaPanel);
  b.Field("levelInputField", &QAConsole::levelInputField);
  b.Field("loadLevelButton", &QAConsole::loadLevelButton);
  b.Field("messageLabel", &QAConsole::messageLabel);
}

int QAConsole::ParseLevelNumber(std::string_view text, bool* isNumber) {
  if (isNumber) *isNumber = false;
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  std::string_view s = text.substr(begin, end - begin);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return 0;
  // Accumulated as a magnitude in 64 bits, stopping as soon as it leaves the int range, so any
  // number of digits is safe.
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
  std::int64_t magnitude = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return 0;
  }
  if (isNumber) *isNumber = true;
  return static_cast<int>(negative ? -magnitude : magnitude);
}

void QAConsole::OnCreated() {
  // A level jump is a tester's tool: in a player's game its button is not there at all.
  if (!GetWorld().TesterTools()) {
    if (ButtonView* show = showQAConsoleButton.Get()) show->Node().SetActive(false);
    if (SceneNode* panel = qaPanel.Get()) panel->SetActive(false);
  }
  if (ButtonView* load = loadLevelButton.Get()) load->OnClick.Subscribe(this, &QAConsole::LoadLevel);
  if (ButtonView* show = showQAConsoleButton.Get())
    show->OnClick.Subscribe(this, &QAConsole::OpenConsole);
}

void QAConsole::OpenConsole() {
  isOpen = !isOpen;
  if (SceneNode* panel = qaPanel.Get()) panel->SetActive(isOpen);
}

std::string QAConsole::Refusal(int levelNumber, bool typedNumber, std::string_view typed) const {
  const int packaged = GetWorld().Scenes().PackagedCount();
  if (packaged < 2) return "No level scenes are packaged";
  const std::string range = "type a number from 1 to " + std::to_string(packaged - 1);
  if (!typedNumber) return "\"" + std::string(typed) + "\" is not a level number: " + range;
  if (levelNumber < 0) return "Level " + std::to_string(levelNumber) + " does not exist: " + range;
  if (levelNumber == 0) return "0 is the main scene, not a level: " + range;
  if (levelNumber >= packaged)
    return "Level " + std::to_string(levelNumber) + " has no scene: " + range;
  return {};
}

void QAConsole::ShowMessage(const std::string& text) {
  if (TextLabel* label = messageLabel.Get()) label->SetText(text);
}

void QAConsole::LoadLevel() {
  const std::string typed = levelInputField ? levelInputField->Text() : std::string();
  bool typedNumber = false;
  const int n = ParseLevelNumber(typed, &typedNumber);
  // A number with no level scene behind it would store a level no provider can load, or load
  // the main scene a second time beside itself; it is refused before anything changes.
  const std::string refusal = Refusal(n, typedNumber, typed);
  ShowMessage(refusal);
  if (!refusal.empty()) return;

  if (SceneNode* panel = qaPanel.Get()) panel->SetActive(false);
  UnloadLogic(n);
  LoadLogic(n);
}

void QAConsole::UnloadLogic(int levelNumber) {
  SceneManager& scenes = GetWorld().Scenes();
  // Position 1 of the loaded list is the level scene in normal play; with none loaded there is
  // nothing to unload (position 0 is the main scene and must stay).
  if (Scene* level = scenes.GetLoadedAt(1)) scenes.UnloadSceneAsync(*level);
  SLS::Data().Game.Level.SetValue(levelNumber);
}

void QAConsole::LoadLogic(int levelNumber) {
  SLS::Data().Game.Level.SetValue(levelNumber);
  GetWorld().Scenes().LoadSceneAsync(levelNumber);
}
