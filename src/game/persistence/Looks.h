#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "core/render/Renderer.h"

/// What a look dresses: the roller's body, the character's clothes or the roller's trail.
enum class LookKind { Roller, Character, Trail };
inline constexpr std::array<LookKind, 3> kLookKinds{LookKind::Roller, LookKind::Character, LookKind::Trail};

/// One look of the shop. The first look of each kind is the one the player starts with; it
/// costs nothing and matches the packaged scene data, so wearing it changes nothing.
struct Look {
  std::string id;     ///< stable name in the stored shop document
  int price = 0;      ///< coins
  Color main{1.0f};   ///< roller body, shirt or trail colour
  Color second{1.0f}; ///< trousers colour (character); unused otherwise
  SurfacePattern pattern;  ///< figure on the roller body or the shirt (none: plain)
  float width = 1.0f;      ///< trail width factor (trail only)
};

/// The shop's catalogue: every look of every kind, in shop order (prices rise along each row).
namespace Looks {
/// The looks of one kind; never empty, the first is the starting look.
const std::vector<Look>& Of(LookKind kind);
/// Index of the look named `id` among `kind`'s, or -1.
int IndexOf(LookKind kind, std::string_view id);
/// "Roller", "Character", "Trail": the member names of the stored document.
const char* KindName(LookKind kind);
inline std::size_t Slot(LookKind kind) { return static_cast<std::size_t>(kind); }
}  // namespace Looks
