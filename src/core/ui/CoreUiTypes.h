#pragma once

class TypeRegistry;

/// Registers the engine's UI widgets and the camera for scene data: "Canvas", "RectNode",
/// "TextLabel", "ImageView", "ButtonView", "FadeGroup", "TextInput", "Camera", "CameraBrain", "VirtualCamera".
void RegisterCoreUiTypes(TypeRegistry& types);
