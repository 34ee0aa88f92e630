/*
 * Ties each physics component class to a fixed string name in the registry the caller passes in,
 * keeping no state of its own.
 */
#include "core/physics/PhysicsTypes.h"

#include "core/data/TypeRegistry.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/CapsuleCollider.h"
#include "core/physics/CharacterMover.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/RigidBody.h"
#include "core/physics/SphereCollider.h"

void RegisterPhysicsTypes(TypeRegistry& types) {
  // The names are literals, independent of the C++ identifiers: renaming a class leaves its string
  // as it was, while editing a string changes the registered name.
  types.Register<BoxCollider>("BoxCollider");
  types.Register<SphereCollider>("SphereCollider");
  types.Register<CapsuleCollider>("CapsuleCollider");
  types.Register<MeshCollider>("MeshCollider");
  types.Register<RigidBody>("RigidBody");
  types.Register<CharacterMover>("CharacterMover");
}
