/*
 * Ties the scene-data name "InputSystem" to the component class it creates.
 */
#include "game/input/InputTypes.h"

#include "core/data/TypeRegistry.h"
#include "game/input/InputSystem.h"

void RegisterInputTypes(TypeRegistry& types) { types.Register<InputSystem>("InputSystem"); }
