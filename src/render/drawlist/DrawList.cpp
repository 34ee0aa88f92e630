/*
 * Empties a frame's list for reuse, leaving camera, light and fog values as they were.
 */
#include "render/drawlist/DrawList.h"

void DrawList::Clear() {
  background = Color(0.0f, 0.0f, 0.0f, 1.0f);
  hasView = false;
  uploads.clear();
  released.clear();
  instances.clear();
  batches.clear();
  shadows.clear();
  effects.clear();
}
