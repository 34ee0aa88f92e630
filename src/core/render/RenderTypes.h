#pragma once

class TypeRegistry;

/// Registers the rendering-model components for scene data: "Renderer", "SkinnedMesh",
/// "TrailEffect", "ParticleEffect".
void RegisterRenderTypes(TypeRegistry& types);
