/*
 * Ties each slicing class to the name scene data uses for it; changing a string breaks scenes that
 * hold it.
 */
#include "game/slicing/SlicingTypes.h"

#include "core/data/TypeRegistry.h"
#include "game/slicing/Blade.h"
#include "game/slicing/BladeSliceableAsync.h"
#include "game/slicing/IngredientSlicer.h"

void RegisterSlicingTypes(TypeRegistry& types) {
  types.Register<Blade>("Blade");
  types.Register<BladeSliceableAsync>("BladeSliceableAsync");
  types.Register<IngredientSlicer>("IngredientSlicer");
}
