// A core file that knows the game: the check must name it.
#include "game/run/RollerController.h"
