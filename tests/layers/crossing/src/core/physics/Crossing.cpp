// Physics reaching into the rendering model: the check must name the first include only.
#include "core/render/Renderer.h"
#include "core/geometry/Mesh.h"
