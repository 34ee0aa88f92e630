/*
 * Turns the save tree into compact JSON and fills a tree from such text. Writing pastes fixed
 * fragments and cell values into one string, without the JSON library. Reading first checks
 * length, NUL bytes and nesting, then parses, then lets Reader walk the groups and hand accepted
 * values to the cells. Reader records rejected values in the ReadResult it shares with Read, so
 * one bad value does not stop the rest. The key names appear in both WriteTo and Read and must
 * stay the same in both.
 */
#include "game/persistence/SaveDocument.h"

#include <algorithm>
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
  // The library counts unsigned numbers as integers too and parses a plain non-negative number as
  // unsigned, so this branch takes the negative ones and the next one the rest: -5 is handled
  // here, 7 below.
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
    // The bound is compared in 64 bits, before the cast: 2147483647 is accepted, 2147483648 is
    // reported as out of range.
    if (v <= static_cast<std::uint64_t>(INT_MAX)) {
      out = static_cast<int>(v);
      return true;
    }
    why = "integer out of range";
    return false;
  }
  // A number written with a fraction or exponent is a float to the parser, so 3.0 is refused
  // although its value is whole. An integer too large for 64 bits also ends up here.
  why = std::string("expected an integer, found ") +
        (j.is_number_float() ? "a non-integer number" : j.type_name());
  return false;
}

// Looks up and checks members of a parsed document, adding what it rejects to the caller's result.
// It holds only a reference, so that result must outlive it.
class Reader {
 public:
  explicit Reader(SaveDocument::ReadResult& result) : result_(result) {}

  // The member `name` of `parent` as an object, or null when absent or of the wrong kind.
  const Json* Object(const Json& parent, const std::string& path, const char* name) {
    auto it = parent.find(name);
    // An absent member leaves no entry; only a present one of the wrong kind is reported.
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

  // Calls `assign` only once the type and range checks pass; otherwise the cell is not touched and
  // keeps its default. The minimum is inclusive: with 0, a stored -1 is reported as "expected 0 or
  // more, found -1".
  template <class Assign>
  void Int(const Json& group, const std::string& groupPath, const char* name, Assign assign,
           int minimum = INT_MIN) {
    std::string path;
    const Json* v = CellValue(group, groupPath, name, path);
    if (!v) return;
    int out = 0;
    std::string why;
    if (!AsInt(*v, out, why))
      Problem(path, why);
    else if (out < minimum)
      Problem(path, "expected " + std::to_string(minimum) + " or more, found " + std::to_string(out));
    else
      assign(out);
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
    // Bad items are skipped but still counted by index, so paths match the stored text: [1,"x",3]
    // appends 1 and 3 and reports the item at /1.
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

// Deepest nesting of arrays and objects in `text`, stopping once it passes `limit`: a document
// of a few levels needs no more, and a text of nothing but brackets must not be built first.
std::size_t NestingDepth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    // Brackets inside a string are text, not nesting, and an escaped quote does not end the
    // string: {"a":"[["} has depth 1.
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) break;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closing bracket at depth 0 does not get here, so the unsigned counter cannot wrap.
      --depth;
    }
  }
  return deepest;
}

SaveDocument::ReadResult Unreadable(std::string why) {
  SaveDocument::ReadResult result;
  result.readable = false;
  result.problems.push_back(std::move(why));
  return result;
}

}  // namespace

std::string SaveDocument::Write(const SaveLoadData& data) {
  std::string out;
  WriteTo(data, out);
  return out;
}

void SaveDocument::WriteTo(const SaveLoadData& data, std::string& out) {
  out.clear();
  const auto& passed = data.TutorialData.Passed.Value();
  // An estimate that avoids regrowing: 200 bytes for the fixed part and 4 per list item, so 10
  // items reserve 240. Longer numbers only make the string grow.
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
  // Closes, in order, the list, the Passed cell, the TutorialData group and the root object.
  out += "]}}}";
}

SaveDocument::ReadResult SaveDocument::Read(std::string_view text, SaveLoadData& into) {
  // Checked before parsing: the parser would stop at a NUL and drop what follows, and a huge or
  // deeply nested text costs far more memory to build than it has bytes.
  if (text.size() > kMaxTextBytes)
    return Unreadable("too long (" + std::to_string(text.size()) + " bytes; at most " +
                      std::to_string(kMaxTextBytes) + ")");
  if (const auto nul = text.find('\0'); nul != std::string_view::npos)
    return Unreadable("not a text (NUL byte at byte " + std::to_string(nul) + ")");
  if (NestingDepth(text, kMaxDepth) > kMaxDepth)
    return Unreadable("nested deeper than " + std::to_string(kMaxDepth) + " levels");
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // Caught ahead of the base class below, since parse_error derives from it and carries the byte
    // position.
    return Unreadable("not JSON (syntax error at byte " + std::to_string(e.byte) + ")");
  } catch (const Json::exception& e) {
    // A number too large for a double, and any other refusal of the parser.
    return Unreadable(std::string("not readable JSON (") + e.what() + ")");
  }
  if (!doc.is_object())
    return Unreadable(std::string("not a JSON object (found ") + doc.type_name() + ")");

  ReadResult result;
  try {
    Reader r(result);
    if (const Json* game = r.Object(doc, "", "Game")) {
      // A level below 0 names no level; it would ask every start for a level that never loads.
      r.Int(*game, "/Game", "Level", [&](int v) { into.Game.Level.Restore(v); }, 0);
      r.Int(*game, "/Game", "Coins", [&](int v) { into.Game.Coins.Restore(v); });
      r.Bool(*game, "/Game", "TutorialShown", [&](bool v) { into.Game.TutorialShown.Restore(v); });
    }
    if (const Json* settings = r.Object(doc, "", "Settings")) {
      r.Bool(*settings, "/Settings", "SoundEnabled",
             [&](bool v) { into.Settings.SoundEnabled.Restore(v); });
      r.Bool(*settings, "/Settings", "VibrationEnabled",
             [&](bool v) { into.Settings.VibrationEnabled.Restore(v); });
    }
    // Items are appended straight into the tree's own vector, so a tree that already held some
    // would end up with both.
    if (const Json* tutorials = r.Object(doc, "", "TutorialData"))
      r.IntList(*tutorials, "/TutorialData", "Passed", into.TutorialData.Passed.Value());
  } catch (const Json::exception& e) {
    return Unreadable(std::string("not readable JSON (") + e.what() + ")");
  }
  return result;
}
