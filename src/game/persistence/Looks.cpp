/*
 * Holds the look tables in memory and answers lookups on them. Of picks the table for a kind and
 * IndexOf scans that table, so an index means something only together with its kind. Each table is
 * built on first use and lives until the program ends, so references to it stay valid.
 */
#include "game/persistence/Looks.h"

namespace {

using Kind = SurfacePattern::Kind;

SurfacePattern Figure(Kind kind, Color color, float scale) { return SurfacePattern{kind, color, scale}; }

// Prices climb so that, at the 13 to 29 coins a level of normal play brings, each kind offers
// something new every two or three levels and the dearest look takes about twelve levels.
const std::vector<Look>& RollerLooks() {
  // Rows fill Look by position (id, price, main, second, pattern, width), so reordering its fields
  // means reordering every row.
  static const std::vector<Look> looks{
      {"dough", 0, {0.93f, 0.86f, 0.72f, 1.0f}, {}, {}, 1.0f},
      {"candy", 25, {0.98f, 0.55f, 0.7f, 1.0f}, {}, Figure(Kind::Spiral, {1.0f, 0.97f, 0.95f, 1.0f}, 2.4f), 1.0f},
      {"mint", 70, {0.55f, 0.88f, 0.72f, 1.0f}, {}, Figure(Kind::Dots, {0.12f, 0.45f, 0.3f, 1.0f}, 4.0f), 1.0f},
      {"picnic", 140, {0.92f, 0.2f, 0.2f, 1.0f}, {}, Figure(Kind::Checks, {0.98f, 0.96f, 0.92f, 1.0f}, 3.2f), 1.0f},
  };
  return looks;
}

const std::vector<Look>& CharacterLooks() {
  static const std::vector<Look> looks{
      {"classic", 0, {0.2f, 0.45f, 0.85f, 1.0f}, {0.2f, 0.22f, 0.3f, 1.0f}, {}, 1.0f},
      {"chef", 35, {0.96f, 0.96f, 0.94f, 1.0f}, {0.25f, 0.25f, 0.27f, 1.0f}, {}, 1.0f},
      {"sailor", 90, {0.97f, 0.97f, 0.97f, 1.0f}, {0.1f, 0.16f, 0.42f, 1.0f},
       Figure(Kind::Bands, {0.12f, 0.25f, 0.7f, 1.0f}, 9.0f), 1.0f},
      {"royal", 180, {0.98f, 0.76f, 0.15f, 1.0f}, {0.45f, 0.16f, 0.55f, 1.0f}, {}, 1.0f},
  };
  return looks;
}

const std::vector<Look>& TrailLooks() {
  // Only trails vary the last value, the width factor, from 1.0 up to 1.75.
  static const std::vector<Look> looks{
      {"sunbeam", 0, {1.0f, 0.95f, 0.6f, 0.8f}, {}, {}, 1.0f},
      {"lagoon", 50, {0.3f, 0.95f, 0.95f, 0.85f}, {}, {}, 1.25f},
      {"flame", 120, {1.0f, 0.38f, 0.12f, 0.9f}, {}, {}, 1.5f},
      {"aurora", 240, {0.72f, 0.38f, 1.0f, 0.9f}, {}, {}, 1.75f},
  };
  return looks;
}

}  // namespace

namespace Looks {

const std::vector<Look>& Of(LookKind kind) {
  switch (kind) {
    case LookKind::Roller: return RollerLooks();
    case LookKind::Character: return CharacterLooks();
    // Leaves the switch for the return below, which also catches a kind without a case: it would
    // get the trail table.
    case LookKind::Trail: break;
  }
  return TrailLooks();
}

// Exact, case-sensitive match: "chef" gives 1 for Character but -1 for Roller.
int IndexOf(LookKind kind, std::string_view id) {
  const auto& looks = Of(kind);
  for (std::size_t i = 0; i < looks.size(); ++i)
    if (looks[i].id == id) return static_cast<int>(i);
  return -1;
}

const char* KindName(LookKind kind) {
  switch (kind) {
    case LookKind::Roller: return "Roller";
    case LookKind::Character: return "Character";
    case LookKind::Trail: break;
  }
  return "Trail";
}

}  // namespace Looks
