#pragma once

class TypeRegistry;

/// Registers the physics components for scene data: "BoxCollider", "SphereCollider",
/// "CapsuleCollider", "MeshCollider", "RigidBody", "CharacterMover".
void RegisterPhysicsTypes(TypeRegistry& types);
