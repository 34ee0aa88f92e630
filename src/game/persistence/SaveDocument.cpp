#include "game/persistence/SaveDocument.h"

#include <charconv>
#include <climits>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

void AppendInt(std::string& out, int v) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;  // 16 characters always hold an int
  out.append(buf, end);
}

void AppendBool(std::string& out, bool v) { out += v ? "true" : "false"; }

// Reads one JSON value as an int; on failure says why.
bool AsInt(const Json& j, int& out, std::string& why) {
  if (j.is_number_integer() && !j.is_number_unsigned()) {
    const auto v = j.get<std::int64_t>();
    if (v >= INT_MIN && v <= INT_MAX) {
      out = static_cast<int>(v);
      return true;
    }
    why = "integer out of range";
    return false;
  }
  if (j.is_number_unsigned()) {
    const auto v = j.get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(INT_MAX)) {
      out = static_cast<int>(v);
      return true;
    }
    why = "integer out of range";
    return false;
  }
  why = std::string("expected an integer, found ") +
        (j.is_number_float() ? "a non-integer number" : j.type_name());
  return false;
}

class Reader {
 public:
  explicit Reader(SaveDocument::ReadResult& result) : result_(result) {}

  // The member `name` of `parent` as an object, or null when absent or of the wrong kind.
  const Json* Object(const Json& parent, const std::string& path, const char* name) {
    auto it = parent.find(name);
    if (it == parent.end()) return nullptr;
    if (!it->is_object()) {
      Problem(path + "/" + name, std::string("expected an object, found ") + it->type_name());
      return nullptr;
    }
    return &*it;
  }

  // The "Value" of cell `name` in `group`, or null.
  const Json* CellValue(const Json& group, const std::string& groupPath, const char* name,
                        std::string& valuePath) {
    const Json* cell = Object(group, groupPath, name);
    if (!cell) return nullptr;
    auto it = cell->find("Value");
    if (it == cell->end()) return nullptr;
    valuePath = groupPath + "/" + name + "/Value";
    return &*it;
  }

  template <class Assign>
  void Int(const Json& group, const std::string& groupPath, const char* name, Assign assign) {
    std::string path;
    const Json* v = CellValue(group, groupPath, name, path);
    if (!v) return;
    int out = 0;
    std::string why;
    if (AsInt(*v, out, why))
      assign(out);
    else
      Problem(path, why);
  }

  template <class Assign>
  void Bool(const Json& group, const std::string& groupPath, const char* name, Assign assign) {
    std::string path;
    const Json* v = CellValue(group, groupPath, name, path);
    if (!v) return;
    if (v->is_boolean())
      assign(v->get<bool>());
    else
      Problem(path, std::string("expected true or false, found ") + v->type_name());
  }

  void IntList(const Json& group, const std::string& groupPath, const char* name,
               std::vector<int>& list) {
    std::string path;
    const Json* v = CellValue(group, groupPath, name, path);
    if (!v) return;
    if (!v->is_array()) {
      Problem(path, std::string("expected a list of integers, found ") + v->type_name());
      return;
    }
    std::size_t index = 0;
    for (const Json& item : *v) {
      int out = 0;
      std::string why;
      if (AsInt(item, out, why))
        list.push_back(out);
      else
        Problem(path + "/" + std::to_string(index), why);
      ++index;
    }
  }

  void Problem(const std::string& path, const std::string& why) {
    result_.problems.push_back(path + ": " + why);
  }

 private:
  SaveDocument::ReadResult& result_;
};

}  // namespace

std::string SaveDocument::Write(const SaveLoadData& data) {
  std::string out;
  WriteTo(data, out);
  return out;
}

void SaveDocument::WriteTo(const SaveLoadData& data, std::string& out) {
  out.clear();
  const auto& passed = data.TutorialData.Passed.Value();
  out.reserve(200 + passed.size() * 4);
  out += R"({"Game":{"Level":{"Value":)";
  AppendInt(out, data.Game.Level.Value());
  out += R"(},"Coins":{"Value":)";
  AppendInt(out, data.Game.Coins.Value());
  out += R"(},"TutorialShown":{"Value":)";
  AppendBool(out, data.Game.TutorialShown.Value());
  out += R"(}},"Settings":{"SoundEnabled":{"Value":)";
  AppendBool(out, data.Settings.SoundEnabled.Value());
  out += R"(},"VibrationEnabled":{"Value":)";
  AppendBool(out, data.Settings.VibrationEnabled.Value());
  out += R"(}},"TutorialData":{"Passed":{"Value":[)";
  for (std::size_t i = 0; i < passed.size(); ++i) {
    if (i) out += ',';
    AppendInt(out, passed[i]);
  }
  out += "]}}}";
}

SaveDocument::ReadResult SaveDocument::Read(std::string_view text, SaveLoadData& into) {
  ReadResult result;
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    result.readable = false;
    result.problems.push_back("not JSON (syntax error at byte " + std::to_string(e.byte) + ")");
    return result;
  }
  if (!doc.is_object()) {
    result.readable = false;
    result.problems.push_back(std::string("not a JSON object (found ") + doc.type_name() + ")");
    return result;
  }

  Reader r(result);
  if (const Json* game = r.Object(doc, "", "Game")) {
    r.Int(*game, "/Game", "Level", [&](int v) { into.Game.Level.Restore(v); });
    r.Int(*game, "/Game", "Coins", [&](int v) { into.Game.Coins.Restore(v); });
    r.Bool(*game, "/Game", "TutorialShown", [&](bool v) { into.Game.TutorialShown.Restore(v); });
  }
  if (const Json* settings = r.Object(doc, "", "Settings")) {
    r.Bool(*settings, "/Settings", "SoundEnabled",
           [&](bool v) { into.Settings.SoundEnabled.Restore(v); });
    r.Bool(*settings, "/Settings", "VibrationEnabled",
           [&](bool v) { into.Settings.VibrationEnabled.Restore(v); });
  }
  if (const Json* tutorials = r.Object(doc, "", "TutorialData"))
    r.IntList(*tutorials, "/TutorialData", "Passed", into.TutorialData.Passed.Value());
  return result;
}
