#pragma once

class TypeRegistry;

/// Registers the ingredient-slicing behaviours for scene data: "Blade", "BladeSliceableAsync".
void RegisterSlicingTypes(TypeRegistry& types);
