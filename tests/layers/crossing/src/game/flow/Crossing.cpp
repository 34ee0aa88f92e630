// The level state reaching up into the run: the check must name the first include only.
#include "game/run/RollerController.h"
#include "game/persistence/SLS.h"
