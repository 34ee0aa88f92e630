#pragma once

class TypeRegistry;

/// Registers the game overlay's scene-data types (tutorials and widgets).
void RegisterUiTypes(TypeRegistry& types);
