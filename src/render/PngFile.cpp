/*
 * Checks that the buffer holds the whole image, then writes it flipped, because its first row is
 * the bottom one.
 */
#include "render/PngFile.h"

#include <stb_image_write.h>

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels,
              std::string& error) {
  const int stride = width * 4;
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)) {
    error = path + ": no image to write";
    return false;
  }
  // The flip flag is global to stb_image_write, so it is reset even after a failed write.
  stbi_flip_vertically_on_write(1);
  const int ok = stbi_write_png(path.c_str(), width, height, 4, pixels.data(), stride);
  stbi_flip_vertically_on_write(0);
  if (ok == 0) {
    error = path + ": cannot write the PNG file";
    return false;
  }
  return true;
}
