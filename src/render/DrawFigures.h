#pragma once
#include <cstdint>

/// What one frame asked of the GL: triangles sent to be drawn (after leaving out what is out
/// of view) and the draw calls that sent them.
struct DrawFigures {
  std::uint64_t triangles = 0;
  std::uint64_t drawCalls = 0;

  DrawFigures& operator+=(const DrawFigures& o) {
    triangles += o.triangles;
    drawCalls += o.drawCalls;
    return *this;
  }
};
