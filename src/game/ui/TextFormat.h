#pragma once
#include <string>
#include <string_view>

#include <fmt/args.h>
#include <fmt/format.h>

/// Composite formats written in scene data ("Level {0}", "{0} %", "{0}/{1}"): placeholders
/// {0}, {1}… are replaced by the arguments in decimal form. A format that is malformed (an
/// unclosed brace, a placeholder without an argument, a bad specifier) is shown unchanged
/// rather than thrown; a format without placeholders is its own text.
class TextFormat {
 public:
  TextFormat() = delete;

  template <class... A>
  static std::string Apply(std::string_view format, const A&... args) {
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    (store.push_back(args), ...);
    return Apply(format, store);
  }

 private:
  static std::string Apply(std::string_view format,
                           const fmt::dynamic_format_arg_store<fmt::format_context>& args);
};
