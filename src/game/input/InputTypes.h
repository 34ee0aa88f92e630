#pragma once

class TypeRegistry;

/// Registers the touch input's scene-data types.
void RegisterInputTypes(TypeRegistry& types);
