#include "render/ScenePainter.h"

#include <algorithm>
#include <cmath>

#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/camera/Camera.h"
#include "core/render/Mesh.h"
#include "core/render/ParticleEffect.h"
#include "core/render/Renderer.h"
#include "core/render/SkinnedMesh.h"
#include "core/render/TrailEffect.h"

namespace {

// One draw call draws every renderer of a mesh content: their placements and colours come
// per instance.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;          // locations 2-5
layout(location = 6) in mat3 aNormalMatrix;   // locations 6-8
layout(location = 9) in vec4 aColor;
layout(location = 10) in vec4 aPatternColor;
layout(location = 11) in vec2 aPattern;       // kind, figures per metre
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLocal;
flat out vec4 vColor;
flat out vec4 vPatternColor;
flat out vec2 vPattern;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vLocal = aPosition;
  vPatternColor = aPatternColor;
  vPattern = aPattern;
  vNormal = aNormalMatrix * aNormal;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kLitFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLocal;
flat in vec4 vColor;
flat in vec4 vPatternColor;
flat in vec2 vPattern;
uniform vec3 uLightDirection;  // towards the light
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFog;  // distances where the fog starts and where it is complete
out vec4 fragColor;
// How much of the pattern colour covers this point of the mesh (0..1). Figures are laid out
// along the mesh's X axis and around it, so they follow a lathed body when it turns or is cut.
float PatternMask() {
  int kind = int(vPattern.x + 0.5);
  if (kind == 0) return 0.0;
  float k = vPattern.y;
  float u = vLocal.x * k;
  float around = floor(k * 3.77 + 0.5);  // whole figures around a body of radius 0.6
  float v = (atan(vLocal.z, vLocal.y) / 6.2831853 + 0.5) * max(around, 1.0);
  float edge = 0.08;
  if (kind == 1) return smoothstep(0.5 - edge, 0.5 + edge, abs(fract(u) - 0.5) * 2.0);
  if (kind == 2) return smoothstep(0.5 - edge, 0.5 + edge, abs(fract(u + v) - 0.5) * 2.0);
  if (kind == 3) {
    vec2 cell = vec2(fract(u), fract(v + 0.5 * floor(u))) - 0.5;
    return 1.0 - smoothstep(0.26, 0.32, length(cell));
  }
  if (kind == 4) return mod(floor(u) + floor(v), 2.0);
  return smoothstep(0.5 - edge, 0.5 + edge, abs(fract(vLocal.y * k) - 0.5) * 2.0);  // bands
}
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;  // cut parts and thin shapes are seen from both sides
  float diffuse = max(dot(n, uLightDirection), 0.0);
  float sky = 0.5 + 0.5 * n.y;  // a little more light from above than from below
  vec3 base = mix(vColor.rgb, vPatternColor.rgb, PatternMask() * vPatternColor.a);
  vec3 lit = base * (0.34 + 0.18 * sky + 0.6 * diffuse);
  float fog = clamp((distance(vWorld, uCameraPosition) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  fragColor = vec4(mix(lit, uFogColor, fog * fog), vColor.a);
}
)";

constexpr const char* kFlatVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec3 aSpot;  // u, v across the quad, softness
uniform mat4 uViewProjection;
out vec4 vColor;
out vec3 vSpot;
void main() {
  vColor = aColor;
  vSpot = aSpot;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFlatFragment = R"(
in vec4 vColor;
in vec3 vSpot;
out vec4 fragColor;
void main() {
  float a = vColor.a;
  if (vSpot.z > 0.0) a *= clamp((1.0 - length(vSpot.xy)) / vSpot.z, 0.0, 1.0);
  fragColor = vec4(vColor.rgb, a);
}
)";

const Vec3 kTowardsLight = glm::normalize(Vec3(-0.35f, 0.85f, -0.4f));
constexpr float kFogStart = 70.0f;   // metres from the camera
constexpr float kFogEnd = 220.0f;
constexpr double kMovingFor = 0.5;   // seconds a moved object keeps its shadow blob
constexpr float kShadowHeight = 4.0f;  // blobs fade out this high above the ground
constexpr float kGroundY = 0.0f;
constexpr int kForgetAfterFrames = 120;  // GPU meshes of renderers not drawn this long go

// Floats of one instance: model matrix (16), normal matrix (9), colour (4), pattern colour (4),
// pattern kind and scale (2).
constexpr std::size_t kInstanceFloats = 35;
constexpr GLsizei kInstanceStride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
constexpr GLuint kModelAt = 2, kNormalMatrixAt = 6, kColorAt = 9, kPatternColorAt = 10,
                 kPatternAt = 11;  // attribute locations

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

// FNV-1a over raw bytes: enough to find candidates for equal mesh contents, which are then
// compared in full.
std::uint64_t Hash(const void* data, std::size_t bytes, std::uint64_t h = 14695981039346656037ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

void PutInstance(std::vector<float>& out, const Renderer& r) {
  const Mat4 m = r.Node().LocalToWorld();
  const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
  const Color c = Clamped(r.GetColor());
  out.insert(out.end(), &m[0][0], &m[0][0] + 16);
  out.insert(out.end(), &n[0][0], &n[0][0] + 9);
  out.insert(out.end(), &c[0], &c[0] + 4);
  const SurfacePattern& p = r.Pattern();
  const Color pc = p.kind == SurfacePattern::Kind::None ? Color(0.0f) : Clamped(p.color);
  out.insert(out.end(), &pc[0], &pc[0] + 4);
  out.push_back(static_cast<float>(p.kind));
  out.push_back(p.scale);
}

}  // namespace

// One mesh content on the GPU. Renderers with equal meshes share a pooled one; a deforming
// skinned mesh has its own, uploaded again whenever its weights move.
struct ScenePainter::MeshBuffers {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  bool pooled = false;
  std::uint64_t hash = 0;
  // What a pooled copy was made from, to tell contents with equal hashes apart.
  std::vector<float> vertices;
  std::vector<std::uint32_t> indices;

  MeshBuffers() {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    // The instance attributes point into the frame's instance buffer at each draw.
    for (GLuint at = kModelAt; at <= kPatternAt; ++at) {
      glEnableVertexAttribArray(at);
      glVertexAttribDivisor(at, 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBindVertexArray(0);
  }
  ~MeshBuffers() {
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
  }
  MeshBuffers(const MeshBuffers&) = delete;
  MeshBuffers& operator=(const MeshBuffers&) = delete;

  void Fill(const std::vector<float>& interleaved, const std::vector<std::uint32_t>& triangles, GLenum usage) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(), usage);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(std::uint32_t)),
                 triangles.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    indexCount = static_cast<GLsizei>(triangles.size());
  }
};

ScenePainter::ScenePainter() = default;

ScenePainter::~ScenePainter() {
  states_.clear();  // frees the mesh buffers while the context is current
  pool_.clear();
  if (instanceVbo_ != 0) glDeleteBuffers(1, &instanceVbo_);
  if (flatVbo_ != 0) glDeleteBuffers(1, &flatVbo_);
  if (flatVao_ != 0) glDeleteVertexArrays(1, &flatVao_);
}

bool ScenePainter::Init(gl::Dialect dialect, std::string& error) {
  if (!lit_.Build("scene", kLitVertex, kLitFragment, dialect, error)) return false;
  if (!flat_.Build("effects", kFlatVertex, kFlatFragment, dialect, error)) return false;
  viewProjectionAt_ = lit_.Uniform("uViewProjection");
  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &flatVao_);
  glGenBuffers(1, &flatVbo_);
  glBindVertexArray(flatVao_);
  glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
  const auto stride = static_cast<GLsizei>(sizeof(FlatVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(FlatVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(FlatVertex, r)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(FlatVertex, u)));
  glBindVertexArray(0);
  return true;
}

void ScenePainter::Draw(World& world, int width, int height) {
  ++frame_;
  lastFrame_ = DrawFigures{};
  Camera* camera = Camera::Main(world);
  const Color background = camera != nullptr ? camera->BackgroundColor() : Color(0.0f, 0.0f, 0.0f, 1.0f);
  glClearColor(background.r, background.g, background.b, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (camera == nullptr || width <= 0 || height <= 0) return;

  std::vector<const Renderer*> all;
  std::vector<const TrailEffect*> trails;
  std::vector<const ParticleEffect*> particles;
  std::vector<const SceneNode*> stack;
  for (const auto& scene : world.AllScenes())
    for (auto it = scene->Roots().rbegin(); it != scene->Roots().rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    const SceneNode* node = stack.back();
    stack.pop_back();
    if (!node->ActiveInHierarchy()) continue;
    for (const auto& component : node->Components()) {
      if (const auto* r = dynamic_cast<const Renderer*>(component.get())) {
        if (r->IsVisible()) all.push_back(r);
      } else if (const auto* t = dynamic_cast<const TrailEffect*>(component.get())) {
        if (t->IsActiveAndEnabled() && t->Points().size() >= 2) trails.push_back(t);
      } else if (const auto* p = dynamic_cast<const ParticleEffect*>(component.get())) {
        if (p->IsActiveAndEnabled() && !p->Particles().empty()) particles.push_back(p);
      }
    }
    for (auto it = node->Children().rbegin(); it != node->Children().rend(); ++it) stack.push_back(it->get());
  }

  const Mat4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
  const SceneNode& eye = camera->Node();
  const Vec3 cameraPosition = eye.Position();
  const double now = world.GetTime().TimeSinceStart();
  const float fogEnd = std::max(kFogStart + 1.0f, std::min(kFogEnd, camera->FarClipPlane()));

  // Each draw costs a software renderer far more than its triangles: leave out what is off
  // screen or lost in the fog, and draw the renderers of one mesh content together. Solid ones
  // go in the order their content was first met; see-through ones keep the scene order (only
  // neighbours of one content are drawn together), as blending asks.
  shadows_.clear();
  effects_.clear();
  std::vector<Group> opaque, transparent;
  std::unordered_map<const MeshBuffers*, std::size_t> opaqueOf;
  for (const Renderer* r : all) {
    const Bounds bounds = r->WorldBounds();
    if (!InView(bounds, viewProjection)) continue;
    AddShadow(*r, now);
    const float alpha = Clamped(r->GetColor()).a;
    if (alpha <= 0.0f || WhollyBeyond(bounds, cameraPosition, fogEnd)) continue;
    RendererState& state = Prepare(*r);
    MeshBuffers* buffers = state.buffers.get();
    if (buffers->indexCount == 0) continue;
    if (alpha < 0.999f) {
      if (transparent.empty() || transparent.back().buffers != buffers) transparent.push_back(Group{buffers, {}});
      transparent.back().members.push_back(r);
      continue;
    }
    auto [at, added] = opaqueOf.try_emplace(buffers, opaque.size());
    if (added) opaque.push_back(Group{buffers, {}});
    opaque[at->second].members.push_back(r);
  }
  // Every instance of the frame goes to the GPU in one upload.
  instances_.clear();
  for (const auto* groups : {&opaque, &transparent})
    for (const Group& g : *groups)
      for (const Renderer* r : g.members) PutInstance(instances_, *r);
  if (!instances_.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)), instances_.data(),
                 GL_STREAM_DRAW);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  // The camera's view mirrors handedness: faces wound counter-clockwise seen from outside
  // reach the screen clockwise, and the shader's front-facing test must say "outside".
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  lit_.Use();
  glUniformMatrix4fv(viewProjectionAt_, 1, GL_FALSE, &viewProjection[0][0]);
  glUniform3fv(lit_.Uniform("uLightDirection"), 1, &kTowardsLight[0]);
  glUniform3fv(lit_.Uniform("uCameraPosition"), 1, &cameraPosition[0]);
  glUniform3f(lit_.Uniform("uFogColor"), background.r, background.g, background.b);
  glUniform2f(lit_.Uniform("uFog"), kFogStart, fogEnd);
  std::size_t first = 0;
  DrawGroups(opaque, first);

  // Blobs, then see-through meshes, then the effects: blended over what is solid.
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawFlat(shadows_, viewProjection);
  lit_.Use();
  DrawGroups(transparent, first);
  const Vec3 right = eye.Right(), up = eye.Up();
  for (const TrailEffect* t : trails) AddTrail(*t, cameraPosition, now);
  for (const ParticleEffect* p : particles) AddParticles(*p, right, up);
  DrawFlat(effects_, viewProjection);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glFrontFace(GL_CCW);
  Forget(frame_);
}

void ScenePainter::DrawGroups(const std::vector<Group>& groups, std::size_t& firstInstance) {
  for (const Group& g : groups) {
    const auto count = static_cast<GLsizei>(g.members.size());
    glBindVertexArray(g.buffers->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const std::size_t base = firstInstance * static_cast<std::size_t>(kInstanceStride);
    auto at = [base](std::size_t floats) { return reinterpret_cast<const void*>(base + floats * sizeof(float)); };
    for (GLuint column = 0; column < 4; ++column)
      glVertexAttribPointer(kModelAt + column, 4, GL_FLOAT, GL_FALSE, kInstanceStride, at(4 * column));
    for (GLuint column = 0; column < 3; ++column)
      glVertexAttribPointer(kNormalMatrixAt + column, 3, GL_FLOAT, GL_FALSE, kInstanceStride, at(16 + 3 * column));
    glVertexAttribPointer(kColorAt, 4, GL_FLOAT, GL_FALSE, kInstanceStride, at(25));
    glVertexAttribPointer(kPatternColorAt, 4, GL_FLOAT, GL_FALSE, kInstanceStride, at(29));
    glVertexAttribPointer(kPatternAt, 2, GL_FLOAT, GL_FALSE, kInstanceStride, at(33));
    glDrawElementsInstanced(GL_TRIANGLES, g.buffers->indexCount, GL_UNSIGNED_INT, nullptr, count);
    firstInstance += g.members.size();
    lastFrame_.triangles += static_cast<std::uint64_t>(g.buffers->indexCount / 3) * g.members.size();
    ++lastFrame_.drawCalls;
  }
  glBindVertexArray(0);
}

ScenePainter::RendererState& ScenePainter::Prepare(const Renderer& renderer) {
  RendererState& state = states_[renderer.InstanceId()];
  state.lastFrame = frame_;
  const Mesh* mesh = renderer.SharedMesh().get();
  const auto* skinned = dynamic_cast<const SkinnedMesh*>(&renderer);
  const std::uint64_t weights = skinned != nullptr ? skinned->WeightsRevision() : 0;
  if (!state.buffers || state.source != mesh || state.revision != renderer.MeshRevision() ||
      state.weightsRevision != weights) {
    Upload(state, renderer);
    state.source = mesh;
    state.revision = renderer.MeshRevision();
    state.weightsRevision = weights;
  }
  return state;
}

void ScenePainter::Upload(RendererState& state, const Renderer& renderer) {
  const Mesh& mesh = *renderer.SharedMesh();
  const auto* skinned = dynamic_cast<const SkinnedMesh*>(&renderer);
  const bool deforms = skinned != nullptr && !mesh.blendShapes.empty();
  std::vector<Vec3> positions = deforms ? skinned->DeformedPositions() : mesh.positions;
  std::vector<Vec3> normals = mesh.normals;
  if (normals.size() != positions.size()) {
    // Meshes made without normals get smooth ones from their triangles.
    normals.assign(positions.size(), Vec3(0.0f));
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
      if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
      const Vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
      normals[a] += face;
      normals[b] += face;
      normals[c] += face;
    }
    for (Vec3& n : normals) n = glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0);
  }
  std::vector<float> interleaved;
  interleaved.reserve(positions.size() * 6);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    interleaved.insert(interleaved.end(), {positions[i].x, positions[i].y, positions[i].z});
    interleaved.insert(interleaved.end(), {normals[i].x, normals[i].y, normals[i].z});
  }
  // Indices pointing past the vertices would read out of the buffer on some drivers.
  std::vector<std::uint32_t> indices;
  indices.reserve(mesh.indices.size());
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
    if (mesh.indices[i] < positions.size() && mesh.indices[i + 1] < positions.size() && mesh.indices[i + 2] < positions.size())
      indices.insert(indices.end(), {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]});

  if (deforms) {
    // Its own buffers, filled again at every weight change.
    if (!state.buffers || state.buffers->pooled || state.buffers.use_count() > 1)
      state.buffers = std::make_shared<MeshBuffers>();
    state.buffers->Fill(interleaved, indices, GL_DYNAMIC_DRAW);
    ++uploads_;
    return;
  }
  const std::uint64_t hash = Hash(indices.data(), indices.size() * sizeof(std::uint32_t),
                                  Hash(interleaved.data(), interleaved.size() * sizeof(float)));
  auto [from, to] = pool_.equal_range(hash);
  for (auto it = from; it != to; ++it)
    if (auto shared = it->second.lock(); shared && shared->vertices == interleaved && shared->indices == indices) {
      state.buffers = std::move(shared);
      return;
    }
  auto buffers = std::make_shared<MeshBuffers>();
  buffers->Fill(interleaved, indices, GL_STATIC_DRAW);
  buffers->pooled = true;
  buffers->hash = hash;
  buffers->vertices = std::move(interleaved);
  buffers->indices = std::move(indices);
  pool_.emplace(hash, buffers);
  state.buffers = std::move(buffers);
  ++uploads_;
}

void ScenePainter::AddShadow(const Renderer& renderer, double now) {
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
  Quad(shadows_, corners, Color(0.0f, 0.0f, 0.0f, alpha), 0.6f);
}

void ScenePainter::AddTrail(const TrailEffect& trail, const Vec3& cameraPosition, double now) {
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
    Quad(effects_, corners, Color(Vec3(base), base.a * fade), 0.0f);
  }
}

void ScenePainter::AddParticles(const ParticleEffect& effect, const Vec3& right, const Vec3& up) {
  for (const ParticleEffect::Particle& p : effect.Particles()) {
    const float life = p.lifetime > 0 ? std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
    if (life <= 0.0f) continue;
    const Color c = Clamped(p.color);
    const Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
    const Vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
    Quad(effects_, corners, Color(Vec3(c), c.a * std::min(1.0f, life * 2.0f)), 0.35f);
  }
}

void ScenePainter::Quad(std::vector<FlatVertex>& out, const Vec3 corners[4], const Color& color, float soft) {
  static constexpr float kUv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i : {0, 1, 2, 0, 2, 3})
    out.push_back(FlatVertex{corners[i].x, corners[i].y, corners[i].z, color.r, color.g, color.b, color.a, kUv[i][0],
                             kUv[i][1], soft});
}

void ScenePainter::DrawFlat(const std::vector<FlatVertex>& vertices, const Mat4& viewProjection) {
  if (vertices.empty()) return;
  flat_.Use();
  glUniformMatrix4fv(flat_.Uniform("uViewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
  glBindVertexArray(flatVao_);
  glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
  const std::size_t bytes = vertices.size() * sizeof(FlatVertex);
  if (bytes > flatCapacity_) {
    flatCapacity_ = std::max(bytes, flatCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(flatCapacity_), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glBindVertexArray(0);
  lastFrame_.triangles += vertices.size() / 3;
  ++lastFrame_.drawCalls;
}

void ScenePainter::Forget(std::uint64_t frame) {
  bool forgot = false;
  for (auto it = states_.begin(); it != states_.end();) {
    if (frame - it->second.lastFrame > kForgetAfterFrames) {
      it = states_.erase(it);
      forgot = true;
    } else {
      ++it;
    }
  }
  if (forgot) std::erase_if(pool_, [](const auto& entry) { return entry.second.expired(); });
}
