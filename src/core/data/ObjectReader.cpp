/*
 * Checks a JSON object's member names when a reader is constructed, then serves the members and
 * keeps the first failure. Nested failures gain this object's member name, so the finished path
 * reads from the outside in.
 */
#include "core/data/ObjectReader.h"

namespace {
const nlohmann::json kNull;

// JSON pointer escaping of one member name.
std::string PointerToken(const std::string& key) {
  // "a/b~" becomes "a~1b~0"; going character by character keeps an added "~" from being escaped
  // again.
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}
}  // namespace

ObjectReader::ObjectReader(const nlohmann::json& j, const FieldContext& ctx, FieldError& err,
                           std::initializer_list<const char*> allowed)
    : j_(j), ctx_(ctx), err_(err) {
  if (!j.is_object()) {
    ok_ = field_codec::Expected(err, "an object { ... }", j);
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* a : allowed) known = known || it.key() == a;
    if (!known) {
      err.path = "/" + PointerToken(it.key());
      err.message = "unknown member \"" + it.key() + "\"";
      ok_ = false;
      return;
    }
  }
}

ObjectReader& ObjectReader::Fail(const char* key, std::string message) {
  if (!ok_) return *this;
  ok_ = false;
  err_.path = key ? "/" + PointerToken(key) : "";
  err_.message = std::move(message);
  return *this;
}

// With key "frames" and a nested path "/2" the result is "/frames/2"; the message stays as the
// nested codec wrote it.
void ObjectReader::Fail(const char* key) {
  ok_ = false;
  err_.path = "/" + PointerToken(key) + err_.path;
}

const nlohmann::json& ObjectReader::operator[](const char* key) const {
  if (!j_.is_object() || !j_.contains(key)) return kNull;
  return j_[key];
}
