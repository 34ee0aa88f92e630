#pragma once
// Reads a PNG for the screenshot tests and answers what a player would look for in it.
#include <stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/Math.h"

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom

  static PngImage Read(const std::string& path) {
    PngImage img;
    int channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &img.width, &img.height, &channels, 4);
    if (data == nullptr) return img;
    img.rgba.assign(data, data + static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4);
    stbi_image_free(data);
    return img;
  }
  /// From pixels as OpenGL reads them (rows bottom to top).
  static PngImage FromGl(int w, int h, const std::vector<std::uint8_t>& bottomUp) {
    PngImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(bottomUp.size());
    for (int y = 0; y < h; ++y)
      std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(y) * w * 4, w * 4,
                  img.rgba.begin() + static_cast<std::ptrdiff_t>(h - 1 - y) * w * 4);
    return img;
  }

  bool Empty() const { return rgba.empty(); }
  /// Pixel at x, y with y counted from the bottom (like canvas and GL coordinates).
  Color At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) * 4;
    return Color(rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f);
  }
  /// Pixels within `tolerance` (per channel, 0..1) of `c`'s colour in the box [x0, x1) × [y0, y1).
  int Count(Vec3 c, float tolerance, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
        const Vec3 p(At(x, y));
        if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance) ++n;
      }
    return n;
  }
  /// Number of distinct colours (a blank frame has one).
  std::size_t DistinctColours() const {
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
      seen.insert(static_cast<std::uint32_t>(rgba[i]) << 16 | static_cast<std::uint32_t>(rgba[i + 1]) << 8 | rgba[i + 2]);
    return seen.size();
  }
};
