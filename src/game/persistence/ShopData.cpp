/*
 * Keeps, for each kind of look, which entries are owned and which one is worn, and converts that
 * to and from a small JSON text. Memory uses catalogue indices while the text uses look ids, so
 * Write and Read translate through Looks. Read applies what it finds through SetOwned and Equip,
 * so stored text obeys the same rules as other callers: indices stay inside the catalogue and only
 * an owned look can be worn.
 */
#include "game/persistence/ShopData.h"

#include <nlohmann/json.hpp>

// Index 0 is the starting look: it is marked owned here, and the zero-filled equipped_ already
// wears it. Each catalogue therefore needs at least one look.
ShopData::ShopData() {
  for (LookKind kind : kLookKinds) {
    owned_[Looks::Slot(kind)].assign(Looks::Of(kind).size(), false);
    owned_[Looks::Slot(kind)][0] = true;
  }
}

bool ShopData::Owns(LookKind kind, int index) const {
  const auto& owned = owned_[Looks::Slot(kind)];
  return index >= 0 && static_cast<std::size_t>(index) < owned.size() && owned[static_cast<std::size_t>(index)];
}

void ShopData::SetOwned(LookKind kind, int index) {
  auto& owned = owned_[Looks::Slot(kind)];
  if (index >= 0 && static_cast<std::size_t>(index) < owned.size()) owned[static_cast<std::size_t>(index)] = true;
}

bool ShopData::Equip(LookKind kind, int index) {
  if (!Owns(kind, index)) return false;
  equipped_[Looks::Slot(kind)] = index;
  return true;
}

std::string ShopData::Write() const {
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  for (LookKind kind : kLookKinds) {
    const auto& looks = Looks::Of(kind);
    nlohmann::ordered_json owned = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < looks.size(); ++i)
      if (owned_[Looks::Slot(kind)][i]) owned.push_back(looks[i].id);
    doc[Looks::KindName(kind)] = {{"Owned", std::move(owned)},
                                  {"Equipped", looks[static_cast<std::size_t>(Equipped(kind))].id}};
  }
  return doc.dump();
}

namespace {

// Cuts the value to at most 40 bytes, so a huge stored item does not swell the problem line.
std::string Quoted(const nlohmann::json& j) { return j.dump().substr(0, 40); }

int KindOf(const std::string& name) {
  for (LookKind kind : kLookKinds)
    if (name == Looks::KindName(kind)) return static_cast<int>(kind);
  return -1;
}

}  // namespace

ShopData::ReadResult ShopData::Read(std::string_view text, ShopData& into) {
  ReadResult result;
  if (text.size() > kMaxTextBytes) {
    result.readable = false;
    result.problems.push_back("longer than " + std::to_string(kMaxTextBytes) + " bytes");
    return result;
  }
  // With exceptions switched off, a syntax error yields a discarded value, which is tested next
  // instead of caught.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    result.readable = false;
    result.problems.push_back(doc.is_discarded() ? "not JSON" : "not a JSON object");
    return result;
  }
  auto problem = [&](const std::string& where, const std::string& why) {
    result.problems.push_back(where + ": " + why);
  };
  for (const auto& [name, group] : doc.items()) {
    const int k = KindOf(name);
    const std::string at = "/" + name;
    if (k < 0) {
      problem(at, "no such kind of look");
      continue;
    }
    if (!group.is_object()) {
      problem(at, "not an object");
      continue;
    }
    const auto kind = static_cast<LookKind>(k);
    // Owned is applied before Equipped whatever their order in the text, because Equip refuses a
    // look that is not owned yet.
    if (auto owned = group.find("Owned"); owned != group.end()) {
      if (!owned->is_array()) {
        problem(at + "/Owned", "not a list");
      } else {
        // Duplicates are tracked apart from the owned flags: the starting look is owned already,
        // so listing it once must not count as a repeat.
        std::vector<bool> seen(Looks::Of(kind).size(), false);
        for (std::size_t i = 0; i < owned->size(); ++i) {
          const auto& item = (*owned)[i];
          const std::string itemAt = at + "/Owned/" + std::to_string(i);
          const int index = item.is_string() ? Looks::IndexOf(kind, item.get<std::string>()) : -1;
          if (index < 0) {
            problem(itemAt, "no such look " + Quoted(item));
          } else if (seen[static_cast<std::size_t>(index)]) {
            problem(itemAt, "look " + Quoted(item) + " listed twice");
          } else {
            seen[static_cast<std::size_t>(index)] = true;
            into.SetOwned(kind, index);
          }
        }
      }
    }
    if (auto worn = group.find("Equipped"); worn != group.end()) {
      const int index = worn->is_string() ? Looks::IndexOf(kind, worn->get<std::string>()) : -1;
      if (index < 0)
        problem(at + "/Equipped", "no such look " + Quoted(*worn));
      else if (!into.Equip(kind, index))
        problem(at + "/Equipped", "look " + Quoted(*worn) + " is not owned");
    }
    for (const auto& [member, value] : group.items())
      if (member != "Owned" && member != "Equipped") problem(at + "/" + member, "unknown member");
  }
  return result;
}
