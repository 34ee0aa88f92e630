#pragma once

class TypeRegistry;

/// Registers the run gameplay's scene-data types (player, roller, items, bins, pickups).
void RegisterRunTypes(TypeRegistry& types);
