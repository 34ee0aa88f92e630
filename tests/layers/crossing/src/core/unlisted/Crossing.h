// A core folder that has no place in the layer table: the check must name the folder.
#include "core/geometry/Mesh.h"
