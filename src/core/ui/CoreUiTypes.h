#pragma once

class TypeRegistry;

/// Registers the engine's UI widgets for scene data: "Canvas", "RectNode", "TextLabel",
/// "ImageView", "ButtonView", "FadeGroup", "TextInput".
void RegisterCoreUiTypes(TypeRegistry& types);
