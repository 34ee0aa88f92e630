// The object model reaching up into a module: the check must name the first include only.
#include "core/physics/Collider.h"
#include "core/data/FieldCodec.h"
