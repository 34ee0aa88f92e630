#pragma once

class TypeRegistry;

/// Registers the ingredient-slicing behaviours for scene data: "Blade", "BladeSliceableAsync",
/// "IngredientSlicer".
void RegisterSlicingTypes(TypeRegistry& types);
