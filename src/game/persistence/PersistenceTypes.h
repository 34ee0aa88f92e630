#pragma once

class TypeRegistry;

/// Registers the persistence behaviours scene data can create: "SaveLoadSystem".
void RegisterPersistenceTypes(TypeRegistry& types);
