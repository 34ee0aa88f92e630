#pragma once
#include <cstdint>
#include <string>
#include <vector>

/// Writes an RGBA8 image to a PNG file. `pixels` rows run bottom to top (as OpenGL reads them).
/// False with `error` set to one line naming the file when it cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels,
              std::string& error);
