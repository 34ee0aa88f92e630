#pragma once

class TypeRegistry;

/// Registers the engine's UI widgets and the camera for scene data: "Canvas", "RectNode",
/// "TextLabel", "ImageView", "ButtonView", "FadeGroup", "TextInput", "Camera".
void RegisterCoreUiTypes(TypeRegistry& types);
