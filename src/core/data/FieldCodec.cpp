/*
 * Turns JSON values into C++ values for the field codecs. Each decoder checks the shape of the
 * value, then returns true, or fills err and returns false. Messages about a wrong value quote it
 * in shortened form. For a problem inside a value, err.path names the step within it and the
 * caller puts its own step in front, so the path grows from the inside out. References, enum
 * names, methods and template files are looked up through the FieldContext.
 */
#include "core/data/FieldCodec.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace field_codec {

namespace {
constexpr std::size_t kDescribeMax = 40;

// Bounded by depth and length: a hostile value may nest far deeper than the stack allows.
void Put(const nlohmann::json& j, std::string& out, int depth) {
  // Stops adding items once the text is too long; Describe cuts off what went over.
  if (out.size() > kDescribeMax) return;
  if (j.is_array() || j.is_object()) {
    const bool arr = j.is_array();
    if (j.empty()) {
      out += arr ? "[]" : "{}";
      return;
    }
    // Limits the recursion to three levels: [[[1]]] is shown as [[[...]]].
    if (depth >= 2) {
      out += arr ? "[...]" : "{...}";
      return;
    }
    out += arr ? '[' : '{';
    bool first = true;
    for (auto it = j.begin(); it != j.end() && out.size() <= kDescribeMax; ++it) {
      if (!first) out += ", ";
      first = false;
      if (!arr) out += nlohmann::json(it.key()).dump() + ": ";
      Put(*it, out, depth + 1);
    }
    out += arr ? ']' : '}';
    return;
  }
  // The replace handler substitutes invalid UTF-8, where the default one would throw in the middle
  // of building a message.
  out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

bool DecodeBool(const nlohmann::json& j, bool& out, FieldError& err) {
  if (!j.is_boolean()) return Expected(err, "true or false", j);
  out = j.get<bool>();
  return true;
}

bool DecodeText(const nlohmann::json& j, std::string& out, FieldError& err) {
  if (!j.is_string()) return Expected(err, "a text", j);
  out = j.get_ref<const std::string&>();
  return true;
}

bool DecodeArraySize(const nlohmann::json& j, std::size_t& size, FieldError& err) {
  if (!j.is_array()) return Expected(err, "a list [ ... ]", j);
  size = j.size();
  return true;
}

const nlohmann::json& ArrayItem(const nlohmann::json& j, std::size_t i) { return j[i]; }

std::string Describe(const nlohmann::json& j) {
  std::string s;
  Put(j, s, 0);
  if (s.size() > kDescribeMax) s = s.substr(0, kDescribeMax) + "...";
  return s;
}

// The constant false lets a decoder report and leave in one return statement.
bool Expected(FieldError& err, const char* what, const nlohmann::json& got) {
  err.message = std::string("expected ") + what + ", got " + Describe(got);
  return false;
}

// The bounds differ in sign so that one function serves every integer type, from the lowest int64
// to the highest uint64.
bool DecodeInteger(const nlohmann::json& j, std::int64_t lo, std::uint64_t hi, std::int64_t& out,
                   FieldError& err) {
  // Must come before the signed test, which is true for unsigned values too. Only hi is compared,
  // so lo must not be above 0.
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > hi) return Expected(err, "an integer in range", j);
    // A value above the int64 maximum wraps to a negative one, and the caller's cast back to
    // uint64 restores it: 18446744073709551615 travels as -1.
    out = static_cast<std::int64_t>(u);
    return true;
  }
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    // The sign is tested before the cast, which would turn a negative value into a huge one.
    if (v < lo || (v >= 0 && static_cast<std::uint64_t>(v) > hi))
      return Expected(err, "an integer in range", j);
    out = v;
    return true;
  }
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // Also refuses NaN, which differs from itself; infinity falls to the range test below.
    if (std::floor(d) != d) return Expected(err, "an integer", j);
    // The 9.0e15 limit stays just under 2^53, up to which a double holds each integer exactly.
    if (d < static_cast<double>(lo) || d > static_cast<double>(hi) || std::fabs(d) > 9.0e15)
      return Expected(err, "an integer in range", j);
    out = static_cast<std::int64_t>(d);
    return true;
  }
  return Expected(err, "an integer", j);
}

bool DecodeNumber(const nlohmann::json& j, double& out, FieldError& err) {
  if (!j.is_number()) return Expected(err, "a number", j);
  out = j.get<double>();
  return true;
}

bool DecodeFloats(const nlohmann::json& j, float* out, std::size_t n, std::size_t alt,
                  const char* what, FieldError& err) {
  // With n = 4 and alt = 3, [1, 0, 0] is accepted and out[3] keeps what the caller put there, such
  // as an alpha of 1.
  if (!j.is_array() || (j.size() != n && (alt == 0 || j.size() != alt)))
    return Expected(err, what, j);
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      err.path = "/" + std::to_string(i);
      return Expected(err, "a number", j[i]);
    }
    const double d = j[i].get<double>();
    // Tested after narrowing: 1e39 is finite as a double but infinite as a float.
    if (std::isinf(static_cast<float>(d))) {
      err.path = "/" + std::to_string(i);
      return Expected(err, "a number in range", j[i]);
    }
    out[i] = static_cast<float>(d);
  }
  return true;
}

bool DecodeRef(const nlohmann::json& j, const FieldContext& ctx, RefTarget& out, bool& isNull,
               FieldError& err) {
  isNull = false;
  // Null counts as success but leaves out untouched, so callers must look at isNull before using
  // the target.
  if (j.is_null()) {
    isNull = true;
    return true;
  }
  // The order matters, since reading a missing key of a const object is undefined. The size test
  // reports stray keys instead of ignoring them.
  if (!j.is_object() || j.size() != 1 || !j.contains("ref") || !j["ref"].is_string())
    return Expected(err, "a reference {\"ref\": \"Node/Path\"} or null", j);
  const auto& path = j["ref"].get_ref<const std::string&>();
  std::string message;
  if (!ctx.Resolve(path, out, message)) {
    err.path = "/ref";
    err.message = std::move(message);
    return false;
  }
  return true;
}

bool DecodeEnum(const nlohmann::json& j, std::type_index type, const FieldContext& ctx,
                std::int64_t& out, FieldError& err) {
  // A number is not compared with the registered names; the range spans both int32 and uint32
  // enums.
  if (j.is_number()) {
    return DecodeInteger(j, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::uint32_t>::max(), out, err);
  }
  if (!j.is_string()) return Expected(err, "an enum value name or integer", j);
  const auto& text = j.get_ref<const std::string&>();
  const EnumNames* names = ctx.FindEnum(type);
  if (!names) {
    err.message = "this enum has no value names; use its integer value instead of " + Describe(j);
    return false;
  }
  // Collected during the search, so it is complete exactly when no name matched and the message
  // needs it.
  std::string known;
  for (auto& [n, v] : *names) {
    if (n == text) {
      out = v;
      return true;
    }
    known += (known.empty() ? "" : ", ") + n;
  }
  err.message = "unknown value " + Describe(j) + " (one of: " + known + ")";
  return false;
}

bool DecodeTemplateRef(const nlohmann::json& j, const FieldContext& ctx, TemplateRef& out,
                       FieldError& err) {
  if (j.is_null()) {
    out = TemplateRef{};
    return true;
  }
  if (!j.is_object() || j.size() != 1 || !j.contains("template") || !j["template"].is_string())
    return Expected(err, "a template {\"template\": \"templates/name.json\"} or null", j);
  const auto& path = j["template"].get_ref<const std::string&>();
  std::string problem = ctx.CheckDataFile(path);
  if (!problem.empty()) {
    err.path = "/template";
    err.message = std::move(problem);
    return false;
  }
  out = TemplateRef{path};
  return true;
}

bool DecodePersistentCall(const nlohmann::json& j, const FieldContext& ctx, PersistentCall& out,
                          FieldError& err) {
  if (!j.is_object() || !j.contains("target") || !j.contains("method") || j.size() != 2)
    return Expected(err, "a call {\"target\": {\"ref\": ...}, \"method\": \"Name\"}", j);
  const auto& method = j["method"];
  if (!method.is_string()) {
    err.path = "/method";
    return Expected(err, "a method name", method);
  }
  const auto& name = method.get_ref<const std::string&>();
  RefTarget t;
  bool isNull = false;
  if (!DecodeRef(j["target"], ctx, t, isNull, err)) {
    // Turns "/ref" into "/target/ref"; a target of the wrong shape has no inner path and gives
    // "/target".
    err.path = "/target" + err.path;
    return false;
  }
  if (isNull) {
    err.path = "/target";
    err.message = "a call needs a target";
    return false;
  }
  const MethodInfo* m = nullptr;
  Component* target = t.component;
  // A reference that names a component is searched alone; one that names a node takes its first
  // component, in node order, with such a method.
  if (target) {
    m = ctx.FindMethod(*target, name);
  } else {
    for (auto& c : t.node->Components())
      if ((m = ctx.FindMethod(*c, name))) {
        target = c.get();
        break;
      }
  }
  if (!m) {
    err.path = "/method";
    err.message = "no registered method " + Describe(method) + " on " +
                  (t.component ? "type " + t.typeName : "any component of node \"" +
                                                            t.node->Name() + "\"");
    return false;
  }
  // Written only after every check has passed, so a failed decode leaves out as it was.
  out.target = Ref<Component>(target);
  out.method = name;
  out.call = m->call;
  return true;
}

// An empty `wanted` gives a general wording: node "Door" has no component of the field's type.
std::string MissingComponent(const RefTarget& t, const std::string& wanted) {
  const std::string what = wanted.empty() ? "the field's type" : wanted;
  if (t.component) return t.typeName + " is not a " + what;
  return "node \"" + t.node->Name() + "\" has no component of " +
         (wanted.empty() ? what : "type " + what);
}

}  // namespace field_codec
