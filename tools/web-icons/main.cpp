// Draws the page's icons from the game's sprite set: web-icons SPRITES NAME OUT_PREFIX SIZE...
// writes OUT_PREFIX-SIZE.png for each size (the web build runs it under node at build time).
#include <cstdio>
#include <string>
#include <vector>

#include "core/ui/SpriteSet.h"
#include "render/PngFile.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: web-icons SPRITES NAME OUT_PREFIX SIZE...\n");
    return 2;
  }
  SpriteSet set;
  if (std::string error; !set.Load(argv[1], error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const SpriteDef* def = set.Find(argv[2]);
  if (!def) {
    std::fprintf(stderr, "%s: no sprite named \"%s\"\n", argv[1], argv[2]);
    return 1;
  }
  for (int i = 4; i < argc; ++i) {
    const int size = std::stoi(argv[i]);
    const std::string path = std::string(argv[3]) + "-" + argv[i] + ".png";
    if (std::string error; !WritePng(path, size, size, SpriteSet::Rasterize(*def, size), error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
