#pragma once

class TypeRegistry;

/// Registers every engine component type that scene data can create (UI widgets, camera).
void RegisterCoreTypes(TypeRegistry& types);
