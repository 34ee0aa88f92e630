#pragma once

class TypeRegistry;

/// Registers the utilities' scene-data behaviours: ObjectRotateControl, AutoDestroy, Spliter.
void RegisterUtilTypes(TypeRegistry& types);
