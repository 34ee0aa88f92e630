/*
 * Turns a renderer's mesh into interleaved positions and normals plus checked indices, and decides
 * which renderers can share the result. Refresh builds the content, then takes an equal copy
 * through the hash pool or, for a deforming mesh, fills a private one. The store keeps weak
 * pointers, so the callers' shared pointers alone keep a copy alive; Sweep later reports the ids
 * of those that expired.
 */
#include "render/drawlist/MeshStore.h"

#include "core/geometry/Mesh.h"
#include "core/render/Renderer.h"
#include "core/render/SkinnedMesh.h"

namespace {

// FNV-1a over raw bytes: enough to find candidates for equal mesh contents, which are then
// compared in full.
std::uint64_t Hash(const void* data, std::size_t bytes, std::uint64_t h = 14695981039346656037ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  // Passing an earlier result as `h` chains buffers into one hash, as Pooled does with vertices
  // and then indices.
  for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Meshes made without normals get smooth ones from their triangles.
std::vector<Vec3> NormalsOf(const Mesh& mesh, const std::vector<Vec3>& positions) {
  if (mesh.normals.size() == positions.size()) return mesh.normals;
  std::vector<Vec3> normals(positions.size(), Vec3(0.0f));
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // Left unnormalized: its length is twice the triangle's area, so larger faces pull a shared
    // vertex's normal harder.
    const Vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += face;
    normals[b] += face;
    normals[c] += face;
  }
  // A vertex in no triangle, or whose faces cancel out, has a zero sum that cannot be normalized;
  // it points up instead.
  for (Vec3& n : normals) n = glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0);
  return normals;
}

MeshContent ContentOf(const Mesh& mesh, const std::vector<Vec3>& positions) {
  const std::vector<Vec3> normals = NormalsOf(mesh, positions);
  MeshContent content;
  content.vertices.reserve(positions.size() * 6);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    content.vertices.insert(content.vertices.end(), {positions[i].x, positions[i].y, positions[i].z});
    content.vertices.insert(content.vertices.end(), {normals[i].x, normals[i].y, normals[i].z});
  }
  // Indices pointing past the vertices would read out of the buffer on some drivers.
  const std::vector<std::uint32_t>& in = mesh.indices;
  content.indices.reserve(in.size());
  // A trailing incomplete triangle is dropped: 7 indices give two triangles.
  for (std::size_t i = 0; i + 2 < in.size(); i += 3)
    if (in[i] < positions.size() && in[i + 1] < positions.size() && in[i + 2] < positions.size())
      content.indices.insert(content.indices.end(), {in[i], in[i + 1], in[i + 2]});
  return content;
}

}  // namespace

void MeshStore::Refresh(const Renderer& renderer, std::shared_ptr<MeshContent>& held,
                        std::vector<const MeshContent*>& uploads) {
  const Mesh& mesh = *renderer.SharedMesh();
  const auto* skinned = dynamic_cast<const SkinnedMesh*>(&renderer);
  const bool deforms = skinned != nullptr && !mesh.blendShapes.empty();
  MeshContent content = ContentOf(mesh, deforms ? skinned->DeformedPositions() : mesh.positions);
  replaced_ = replaced_ || held != nullptr;
  if (!deforms) {
    // Pooled takes a new id only when it makes a copy. With 5 here, a new copy gets 5 and a found
    // one has less, which needs no upload.
    const MeshId before = nextId_;
    held = Pooled(std::move(content));
    if (held->id < before) return;  // an equal copy was there already
  } else {
    // Its own copy, filled again at every weight change.
    if (!held || !held->dynamic || held.use_count() > 1) {
      // A pooled or shared copy must not be overwritten, since other renderers would change with
      // it.
      held = std::make_shared<MeshContent>();
      held->id = nextId_++;
      held->dynamic = true;
      live_.emplace(held->id, held);
    }
    // Refilling the same object keeps its id and address across weight changes.
    held->vertices = std::move(content.vertices);
    held->indices = std::move(content.indices);
  }
  ++uploads_;
  uploads.push_back(held.get());
}

std::shared_ptr<MeshContent> MeshStore::Pooled(MeshContent&& content) {
  const std::uint64_t hash = Hash(content.indices.data(), content.indices.size() * sizeof(std::uint32_t),
                                  Hash(content.vertices.data(), content.vertices.size() * sizeof(float)));
  auto [from, to] = pool_.equal_range(hash);
  for (auto it = from; it != to; ++it)
    if (auto shared = it->second.lock();
        shared && shared->vertices == content.vertices && shared->indices == content.indices)
      return shared;
  auto made = std::make_shared<MeshContent>(std::move(content));
  made->id = nextId_++;
  pool_.emplace(hash, made);
  live_.emplace(made->id, made);
  return made;
}

void MeshStore::Sweep(bool holdersDropped, std::vector<MeshId>& released) {
  if (!holdersDropped && !replaced_) return;
  replaced_ = false;
  for (auto it = live_.begin(); it != live_.end();) {
    if (it->second.expired()) {
      released.push_back(it->first);
      it = live_.erase(it);
    } else {
      ++it;
    }
  }
  // The pool is keyed by hash, not id, so it needs its own pass.
  std::erase_if(pool_, [](const auto& entry) { return entry.second.expired(); });
}
