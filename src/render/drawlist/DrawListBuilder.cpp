#include "render/drawlist/DrawListBuilder.h"

#include <algorithm>
#include <cmath>

#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/camera/Camera.h"
#include "core/geometry/Mesh.h"
#include "core/render/ParticleEffect.h"
#include "core/render/Renderer.h"
#include "core/render/SkinnedMesh.h"
#include "core/render/TrailEffect.h"

namespace {

const Vec3 kTowardsLight = glm::normalize(Vec3(-0.35f, 0.85f, -0.4f));
constexpr float kFogStart = 70.0f;  // metres from the camera
constexpr float kFogEnd = 220.0f;
constexpr double kMovingFor = 0.5;     // seconds a moved object keeps its shadow blob
constexpr float kShadowHeight = 4.0f;  // blobs fade out this high above the ground
constexpr float kGroundY = 0.0f;
constexpr int kForgetAfterFrames = 120;  // mesh copies of renderers not in view this long go

Color Clamped(Color c) { return glm::clamp(c, Color(0.0f), Color(1.0f)); }

// False when the box lies wholly outside one side of the view volume (its shadow blob is then
// out of view too, or too small to matter).
bool InView(const Bounds& b, const Mat4& viewProjection) {
  if (b.IsEmpty()) return false;
  int outside[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    const Vec4 c = viewProjection * Vec4((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                                         (i & 4) ? b.max.z : b.min.z, 1.0f);
    outside[0] += c.x < -c.w;
    outside[1] += c.x > c.w;
    outside[2] += c.y < -c.w;
    outside[3] += c.y > c.w;
    outside[4] += c.z < -c.w;
    outside[5] += c.z > c.w;
  }
  for (int n : outside)
    if (n == 8) return false;
  return true;
}

// Every point of the box lies beyond `distance` from `eye`: where the fog is complete, so the
// mesh would come out in the background colour over a background of the same colour.
bool WhollyBeyond(const Bounds& b, const Vec3& eye, float distance) {
  const Vec3 nearest = glm::clamp(eye, b.min, b.max);
  return glm::length(nearest - eye) > distance;
}

DrawInstance InstanceOf(const Renderer& r) {
  DrawInstance in;
  in.model = r.Node().LocalToWorld();
  in.normalMatrix = glm::transpose(glm::inverse(glm::mat3(in.model)));
  in.color = Clamped(r.GetColor());
  const SurfacePattern& p = r.Pattern();
  in.patternColor = p.kind == SurfacePattern::Kind::None ? Color(0.0f) : Clamped(p.color);
  in.pattern = Vec2(static_cast<float>(p.kind), p.scale);
  return in;
}

void Quad(std::vector<FlatVertex>& out, const Vec3 corners[4], const Color& color, float soft) {
  static constexpr float kUv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i : {0, 1, 2, 0, 2, 3})
    out.push_back(FlatVertex{corners[i].x, corners[i].y, corners[i].z, color.r, color.g, color.b, color.a, kUv[i][0],
                             kUv[i][1], soft});
}

}  // namespace

void DrawListBuilder::Build(World& world, int width, int height, DrawList& out) {
  ++frame_;
  out.Clear();
  Camera* camera = Camera::Main(world);
  if (camera != nullptr) out.background = camera->BackgroundColor();
  if (camera == nullptr || width <= 0 || height <= 0) return;
  out.hasView = true;
  out.viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
  const SceneNode& eye = camera->Node();
  out.cameraPosition = eye.Position();
  out.towardsLight = kTowardsLight;
  out.fogStart = kFogStart;
  out.fogEnd = std::max(kFogStart + 1.0f, std::min(kFogEnd, camera->FarClipPlane()));
  const double now = world.GetTime().TimeSinceStart();

  Collect(world);
  AddBatches(out, now);
  const Vec3 right = eye.Right(), up = eye.Up();
  for (const TrailEffect* t : trails_) AddTrail(*t, out.cameraPosition, now, out.effects);
  for (const ParticleEffect* p : particles_) AddParticles(*p, right, up, out.effects);
  Forget(out);
}

// Visible renderers and live effects of every active node, depth first in scene order.
void DrawListBuilder::Collect(World& world) {
  renderers_.clear();
  trails_.clear();
  particles_.clear();
  stack_.clear();
  for (const auto& scene : world.AllScenes())
    for (auto it = scene->Roots().rbegin(); it != scene->Roots().rend(); ++it) stack_.push_back(it->get());
  while (!stack_.empty()) {
    const SceneNode* node = stack_.back();
    stack_.pop_back();
    if (!node->ActiveInHierarchy()) continue;
    for (const auto& component : node->Components()) {
      if (const auto* r = dynamic_cast<const Renderer*>(component.get())) {
        if (r->IsVisible()) renderers_.push_back(r);
      } else if (const auto* t = dynamic_cast<const TrailEffect*>(component.get())) {
        if (t->IsActiveAndEnabled() && t->Points().size() >= 2) trails_.push_back(t);
      } else if (const auto* p = dynamic_cast<const ParticleEffect*>(component.get())) {
        if (p->IsActiveAndEnabled() && !p->Particles().empty()) particles_.push_back(p);
      }
    }
    for (auto it = node->Children().rbegin(); it != node->Children().rend(); ++it) stack_.push_back(it->get());
  }
}

// Each draw costs a software renderer far more than its triangles: leave out what is off
// screen or lost in the fog, and draw the renderers of one mesh content together. Solid ones
// go in the order their content was first met; see-through ones keep the scene order (only
// neighbours of one content are drawn together), as blending asks.
void DrawListBuilder::AddBatches(DrawList& out, double now) {
  std::vector<Group> opaque, transparent;
  std::unordered_map<const MeshContent*, std::size_t> opaqueOf;
  for (const Renderer* r : renderers_) {
    const Bounds bounds = r->WorldBounds();
    if (!InView(bounds, out.viewProjection)) continue;
    AddShadow(*r, now, out.shadows);
    const float alpha = Clamped(r->GetColor()).a;
    if (alpha <= 0.0f || WhollyBeyond(bounds, out.cameraPosition, out.fogEnd)) continue;
    const MeshContent& mesh = Prepare(*r, out);
    if (mesh.indices.empty()) continue;
    if (alpha < 0.999f) {
      if (transparent.empty() || transparent.back().mesh != &mesh) transparent.push_back(Group{&mesh, {}});
      transparent.back().members.push_back(r);
      continue;
    }
    auto [at, added] = opaqueOf.try_emplace(&mesh, opaque.size());
    if (added) opaque.push_back(Group{&mesh, {}});
    opaque[at->second].members.push_back(r);
  }
  AddGroups(opaque, DrawPass::Opaque, out);
  AddGroups(transparent, DrawPass::Transparent, out);
}

void DrawListBuilder::AddGroups(const std::vector<Group>& groups, DrawPass pass, DrawList& out) {
  for (const Group& g : groups) {
    out.batches.push_back(DrawBatch{g.mesh->id, pass, out.instances.size(), g.members.size(), g.mesh->indices.size() / 3});
    for (const Renderer* r : g.members) out.instances.push_back(InstanceOf(*r));
  }
}

const MeshContent& DrawListBuilder::Prepare(const Renderer& renderer, DrawList& out) {
  RendererState& state = states_[renderer.InstanceId()];
  state.lastFrame = frame_;
  const Mesh* mesh = renderer.SharedMesh().get();
  const auto* skinned = dynamic_cast<const SkinnedMesh*>(&renderer);
  const std::uint64_t weights = skinned != nullptr ? skinned->WeightsRevision() : 0;
  if (!state.mesh || state.source != mesh || state.revision != renderer.MeshRevision() ||
      state.weightsRevision != weights) {
    meshes_.Refresh(renderer, state.mesh, out.uploads);
    state.source = mesh;
    state.revision = renderer.MeshRevision();
    state.weightsRevision = weights;
  }
  return *state.mesh;
}

void DrawListBuilder::AddShadow(const Renderer& renderer, double now, std::vector<FlatVertex>& out) {
  auto [it, first] = states_.try_emplace(renderer.InstanceId());
  RendererState& state = it->second;
  state.lastFrame = frame_;  // kept while in view, drawn or not, so that it remembers its moves
  const Vec3 position = renderer.Node().Position();
  // Coming into view is not a move: only a change since the last frame seen is.
  if (!first && glm::length(position - state.lastPosition) > 1e-4f) state.movedAt = now;
  state.lastPosition = position;
  if (now - state.movedAt > kMovingFor) return;
  const Bounds b = renderer.WorldBounds();
  if (b.IsEmpty() || b.min.y < kGroundY - 0.05f) return;  // not above the ground (or the ground itself)
  const float height = b.min.y - kGroundY;
  if (height > kShadowHeight) return;
  const Vec3 e = b.Extents();
  const float radius = std::max(0.15f, std::max(e.x, e.z) * 1.15f);
  const float alpha = 0.38f * (1.0f - height / kShadowHeight);
  const Vec3 c(b.Center().x, kGroundY + 0.02f, b.Center().z);
  const Vec3 corners[4] = {c + Vec3(-radius, 0, -radius), c + Vec3(radius, 0, -radius), c + Vec3(radius, 0, radius),
                           c + Vec3(-radius, 0, radius)};
  Quad(out, corners, Color(0.0f, 0.0f, 0.0f, alpha), 0.6f);
}

void DrawListBuilder::AddTrail(const TrailEffect& trail, const Vec3& cameraPosition, double now,
                               std::vector<FlatVertex>& out) {
  const auto& points = trail.Points();
  const Color base = Clamped(trail.GetColor());
  const float lifetime = std::max(trail.Time(), 1e-3f);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec3 a = points[i].position, b = points[i + 1].position;
    const Vec3 along = b - a;
    if (glm::length(along) < 1e-5f) continue;
    // The ribbon turns its face to the camera.
    Vec3 side = glm::cross(along, cameraPosition - (a + b) * 0.5f);
    if (glm::length(side) < 1e-6f) continue;
    side = glm::normalize(side);
    const float ageA = static_cast<float>(now - points[i].time), ageB = static_cast<float>(now - points[i + 1].time);
    const float wa = trail.WidthAt(ageA) * 0.5f, wb = trail.WidthAt(ageB) * 0.5f;
    const float fade = std::clamp(1.0f - (ageA + ageB) * 0.5f / lifetime, 0.0f, 1.0f);
    const Vec3 corners[4] = {a - side * wa, a + side * wa, b + side * wb, b - side * wb};
    Quad(out, corners, Color(Vec3(base), base.a * fade), 0.0f);
  }
}

void DrawListBuilder::AddParticles(const ParticleEffect& effect, const Vec3& right, const Vec3& up,
                                   std::vector<FlatVertex>& out) {
  for (const ParticleEffect::Particle& p : effect.Particles()) {
    const float life = p.lifetime > 0 ? std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
    if (life <= 0.0f) continue;
    const Color c = Clamped(p.color);
    const Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
    const Vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
    Quad(out, corners, Color(Vec3(c), c.a * std::min(1.0f, life * 2.0f)), 0.35f);
  }
}

void DrawListBuilder::Forget(DrawList& out) {
  const std::size_t before = states_.size();
  std::erase_if(states_, [this](const auto& entry) { return frame_ - entry.second.lastFrame > kForgetAfterFrames; });
  meshes_.Sweep(states_.size() != before, out.released);
}
