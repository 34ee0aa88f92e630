#pragma once
#include <cstdint>
#include <memory>

struct Mesh;

/// A component that holds a mesh other components of its node may follow (a mesh collider
/// without a mesh of its own takes the one its node draws). Found with
/// `node.GetComponent<MeshSource>()`; the mesh is shared, never copied.
class MeshSource {
 public:
  /// The mesh held now, or nullptr.
  virtual const std::shared_ptr<Mesh>& SharedMesh() const = 0;
  /// Moves whenever the mesh is replaced or edited in place, so followers know to rebuild.
  virtual std::uint64_t MeshRevision() const = 0;

 protected:
  MeshSource() = default;
  MeshSource(const MeshSource&) = default;
  MeshSource& operator=(const MeshSource&) = default;
  ~MeshSource() = default;
};
