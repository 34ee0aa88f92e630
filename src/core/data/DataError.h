#pragma once
#include <exception>
#include <string>

/// A problem at one place of one data file. Thrown only inside scene-data loading and always
/// caught there; callers see its one-line text `file: place: message` (the place is a JSON
/// pointer such as /nodes/3/components/0/saveDelay, or "line L, column C" for syntax errors).
class DataError : public std::exception {
 public:
  enum class Kind { Invalid, MissingFile };
  /// `place` may be empty for problems of the whole file.
  DataError(std::string file, std::string place, std::string message, Kind kind = Kind::Invalid);

  /// "/key" as a JSON pointer step ('~' and '/' escaped).
  static std::string PointerToken(const std::string& key);

  /// The one-line text.
  const char* what() const noexcept override { return line_.c_str(); }
  const std::string& Line() const { return line_; }
  const std::string& File() const { return file_; }
  const std::string& Message() const { return message_; }
  Kind GetKind() const { return kind_; }

 private:
  std::string file_;
  std::string message_;
  std::string line_;
  Kind kind_;
};
