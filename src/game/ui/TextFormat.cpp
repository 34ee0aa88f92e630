/*
 * Formats through fmt with arguments gathered at run time and falls back to the raw text on a
 * format error.
 */
#include "game/ui/TextFormat.h"

std::string TextFormat::Apply(std::string_view format,
                              const fmt::dynamic_format_arg_store<fmt::format_context>& args) {
  try {
    return fmt::vformat(fmt::string_view(format.data(), format.size()), args);
  } catch (const fmt::format_error&) {
    return std::string(format);
  }
}
