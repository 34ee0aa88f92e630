#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "game/persistence/SaveLoadData.h"

/// The save tree as one compact JSON text:
///   {"Game":{"Level":{"Value":0},"Coins":{"Value":0},"TutorialShown":{"Value":false}},
///    "Settings":{"SoundEnabled":{"Value":true},"VibrationEnabled":{"Value":true}},
///    "TutorialData":{"Passed":{"Value":[]}}}
/// (written on one line without spaces). Groups and cells appear in field order; each cell is an
/// object with the single member "Value".
class SaveDocument {
 public:
  /// What reading a text found.
  struct ReadResult {
    /// False when the text is not JSON or its root is not an object; the tree is left untouched.
    bool readable = true;
    /// One line per rejected place, "<json pointer>: <reason>" (for an unreadable text, the
    /// reason only). Empty for a clean read.
    std::vector<std::string> problems;
    bool Clean() const { return readable && problems.empty(); }
  };

  /// The compact document of `data`.
  static std::string Write(const SaveLoadData& data);
  /// Same, into `out` (cleared first); lets a caller reuse its buffer.
  static void WriteTo(const SaveLoadData& data, std::string& out);

  /// Longest text read; a longer one is unreadable without being parsed.
  static constexpr std::size_t kMaxTextBytes = 1 << 20;
  /// Deepest nesting of arrays and objects read (the document itself has 4 levels).
  static constexpr std::size_t kMaxDepth = 32;

  /// Fills a freshly constructed tree from `text`, in place: the groups, cells and the list
  /// object stay the ones the constructors made; stored list items are appended in document
  /// order. Members the text lacks keep their defaults, members the tree lacks are skipped.
  /// A value of the wrong kind (a text or a fraction where an integer belongs, an integer beyond
  /// the int range, a level below 0, a non-boolean flag, a list item that is not an integer) is
  /// skipped and reported, and the rest of the text is still used. A text that is too long, too
  /// deep, holds a NUL byte, is not JSON (numbers beyond a double included) or whose root is not
  /// an object is unreadable. Requests no save, calls no listener, never throws.
  static ReadResult Read(std::string_view text, SaveLoadData& into);
};
