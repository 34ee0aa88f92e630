#pragma once
#include <string>
#include <string_view>

#include "core/Behaviour.h"
#include "core/Event.h"

template <class T>
class TypeBuilder;

/// A one-line text field. Typing reaches it through the UI event system while it has the focus
/// (a press released over the field gives it the focus; a press elsewhere takes it away). Needs a
/// raycast-target graphic on its node or below to be pressed. The text is UTF-8.
class TextInput : public Behaviour {
 public:
  /// The current text.
  const std::string& Text() const { return text; }
  /// Replaces the text as given (line breaks become spaces, the character limit applies);
  /// raises `OnValueChanged` when the text changes.
  void SetText(std::string t);

  /// Appends typed text (invalid UTF-8 bytes and control characters are dropped, line breaks
  /// become spaces, the character limit applies); raises `OnValueChanged` when it changes.
  void Insert(std::string_view typed);
  /// Removes the last character (a whole UTF-8 sequence); raises `OnValueChanged` if any.
  void Backspace();

  /// Most characters (code points) the field holds; 0 means no limit (default).
  int CharacterLimit() const { return characterLimit; }
  void SetCharacterLimit(int n) { characterLimit = n < 0 ? 0 : n; }

  /// Whether presses focus the field (default true).
  bool Interactable() const { return interactable; }
  void SetInteractable(bool on) { interactable = on; }

  /// Raised with the new text after every change made through this class.
  Event<const std::string&> OnValueChanged;

  /// Scene-data fields: "text", "characterLimit", "interactable".
  static void Describe(TypeBuilder<TextInput>& b);

 private:
  void Assign(std::string t);
  std::string text;
  int characterLimit = 0;
  bool interactable = true;
};
