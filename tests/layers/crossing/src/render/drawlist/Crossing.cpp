// A draw-list file that needs the GPU: the check must name it.
#include <epoxy/gl.h>
#include "render/ScenePainter.h"
#include "render/drawlist/DrawList.h"
