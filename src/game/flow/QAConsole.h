#pragma once
#include <string>
#include <string_view>

#include "core/Behaviour.h"
#include "core/Ref.h"

class ButtonView;
class SceneNode;
class TextInput;
class TextLabel;
template <class T>
class TypeBuilder;

/// Debug panel for testers: the show button toggles the panel; the load button stores the typed
/// number as the current level and swaps the level scene for the packaged scene at that
/// position, talking to scene loading directly (no level events, no analytics record).
///
/// Only a tester's run (the world's tester tools, --qa) shows the show button; in a player's
/// game the button's node is deactivated when the console is created.
///
/// A number with no level scene behind it (negative, 0 = the main scene, or past the packaged
/// list) is refused with a message on `messageLabel`; nothing is stored or loaded then.
class QAConsole : public Behaviour {
 public:
  /// The number typed in `text`: a decimal integer with an optional sign and surrounding white
  /// space; 0 when the text is no such number or does not fit an int. `isNumber` (optional)
  /// tells whether it was one.
  static int ParseLevelNumber(std::string_view text, bool* isNumber = nullptr);

  /// Scene-data fields "showQAConsoleButton", "qaPanel", "levelInputField", "loadLevelButton",
  /// "messageLabel" (optional).
  static void Describe(TypeBuilder<QAConsole>& b);

 protected:
  void OnCreated() override;

 private:
  /// Flips `isOpen` and shows the panel exactly when it is now open.
  void OpenConsole();
  /// Parses the typed number and jumps to its packaged scene, or explains why not.
  void LoadLevel();
  /// Starts unloading the level scene (loaded position 1), stores the level.
  void UnloadLogic(int levelNumber);
  /// Stores the level, starts the additive load of packaged scene `levelNumber`.
  void LoadLogic(int levelNumber);
  /// Why `levelNumber` cannot be jumped to, or "" when it can.
  std::string Refusal(int levelNumber, bool typedNumber, std::string_view typed) const;
  void ShowMessage(const std::string& text);

  Ref<ButtonView> showQAConsoleButton;
  Ref<SceneNode> qaPanel;
  Ref<TextInput> levelInputField;
  Ref<ButtonView> loadLevelButton;
  Ref<TextLabel> messageLabel;
  bool isOpen = false;
};
