#pragma once

class TypeRegistry;

/// Registers the engine camera and its rig for scene data: "Camera", "CameraBrain", "VirtualCamera".
void RegisterCoreCameraTypes(TypeRegistry& types);
