#include "core/CoreTypes.h"

#include "core/ui/CoreUiTypes.h"

void RegisterCoreTypes(TypeRegistry& types) { RegisterCoreUiTypes(types); }
