/*
 * Binds each rendering component class to the name scene data uses for it; a derived class such as
 * SkinnedMesh has its own entry beside Renderer.
 */
#include "core/render/RenderTypes.h"

#include "core/data/TypeRegistry.h"
#include "core/render/ParticleEffect.h"
#include "core/render/Renderer.h"
#include "core/render/SkinnedMesh.h"
#include "core/render/TrailEffect.h"

void RegisterRenderTypes(TypeRegistry& types) {
  types.Register<Renderer>("Renderer");
  types.Register<SkinnedMesh>("SkinnedMesh");
  types.Register<TrailEffect>("TrailEffect");
  types.Register<ParticleEffect>("ParticleEffect");
}
