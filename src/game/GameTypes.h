#pragma once

class TypeRegistry;

/// Registers the engine's and the game's scene-data types; call once per world before loading.
void RegisterGameTypes(TypeRegistry& types);
