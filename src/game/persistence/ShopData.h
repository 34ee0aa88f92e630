#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/persistence/Looks.h"

/// Which looks the player owns and wears, kept under its own preference key as a small JSON
/// text, apart from the save document:
///   {"Roller":{"Owned":["dough","candy"],"Equipped":"candy"},"Character":{...},"Trail":{...}}
/// The starting look of each kind is always owned and need not be listed.
class ShopData {
 public:
  /// Nothing bought: each kind owns and wears its starting look.
  ShopData();

  bool Owns(LookKind kind, int index) const;
  int Equipped(LookKind kind) const { return equipped_[Looks::Slot(kind)]; }
  /// Marks a look of the catalogue owned (an index outside it is ignored).
  void SetOwned(LookKind kind, int index);
  /// Wears an owned look; returns false (and changes nothing) for one not owned.
  bool Equip(LookKind kind, int index);

  /// The compact document, kinds and owned looks in catalogue order.
  std::string Write() const;

  /// Longest text read; a longer one is unreadable without being parsed.
  static constexpr std::size_t kMaxTextBytes = 64 * 1024;

  struct ReadResult {
    /// False when the text is not JSON or its root is not an object; the data stays fresh.
    bool readable = true;
    /// One entry per ignored place, "<json pointer>: <reason>".
    std::vector<std::string> problems;
    bool Clean() const { return readable && problems.empty(); }
  };
  /// Fills fresh data from `text`, field by field: an unknown kind or look, a look listed
  /// twice, a wrong kind of value or wearing a look not owned is ignored and reported, and
  /// the rest is still used. Never throws.
  static ReadResult Read(std::string_view text, ShopData& into);

 private:
  std::array<std::vector<bool>, kLookKinds.size()> owned_;
  std::array<int, kLookKinds.size()> equipped_{};
};
