/*
 * Composes the error line once, in the constructor, so that what() only returns a stored text.
 */
#include "core/data/DataError.h"

DataError::DataError(std::string file, std::string place, std::string message, Kind kind)
    : file_(std::move(file)), message_(std::move(message)), kind_(kind) {
  // Uses the members because file and message have been moved from.
  line_ = file_ + ": ";
  if (!place.empty()) line_ += place + ": ";
  line_ += message_;
  // One line: a message quoting file content must not break the log format.
  for (char& c : line_)
    if (c == '\n' || c == '\r') c = ' ';
}

std::string DataError::PointerToken(const std::string& key) {
  if (key.find_first_of("~/") == std::string::npos) return "/" + key;
  std::string out = "/";
  // A single pass never escapes its own output: "a/b~c" gives "/a~1b~0c".
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}
