// A program file that reaches into the game's run: the check must name it.
#include "game/run/RollerController.h"
