// A game file that reaches past core: the check must name it.
#include <SDL2/SDL.h>
#include "render/GlRenderer.h"
