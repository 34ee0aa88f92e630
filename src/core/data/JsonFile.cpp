#include "core/data/JsonFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/data/DataError.h"

std::shared_ptr<const nlohmann::json> JsonFile::Read(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    throw DataError(path, "", "cannot open file", DataError::Kind::MissingFile);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError(path, "", "cannot open file", DataError::Kind::MissingFile);
  // One read of the whole file: copying it through a string stream goes character by character
  // in the browser build's library, a good part of its start-up.
  const auto size = std::filesystem::file_size(path, ec);
  std::string text(ec ? 0 : static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (ec || in.bad() || static_cast<std::size_t>(in.gcount()) != text.size())
    throw DataError(path, "", "read error", DataError::Kind::MissingFile);
  return Parse(path, text);
}

std::shared_ptr<const nlohmann::json> JsonFile::Parse(const std::string& path,
                                                      const std::string& text) {
  try {
    return std::make_shared<const nlohmann::json>(nlohmann::json::parse(text));
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte is the 1-based offset of the last character read; count lines up to it.
    std::size_t line = 1, column = 0;
    const std::size_t end = std::min<std::size_t>(e.byte, text.size());
    for (std::size_t i = 0; i < end; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 0;
      } else {
        ++column;
      }
    }
    if (column == 0) column = 1;
    // The library's text is "[json.exception...] parse error at line L, column C: what";
    // keep only "what" since the place is given separately.
    std::string message = e.what();
    const auto at = message.find("column ");
    const auto colon = at == std::string::npos ? std::string::npos : message.find(": ", at);
    if (colon != std::string::npos) message = message.substr(colon + 2);
    throw DataError(path, "line " + std::to_string(line) + ", column " + std::to_string(column),
                    message);
  } catch (const nlohmann::json::exception& e) {
    throw DataError(path, "", e.what());
  }
}
