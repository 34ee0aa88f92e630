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

constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kLitFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLightDirection;  // towards the light
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFog;  // distances where the fog starts and where it is complete
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;  // cut parts and thin shapes are seen from both sides
  float diffuse = max(dot(n, uLightDirection), 0.0);
  float sky = 0.5 + 0.5 * n.y;  // a little more light from above than from below
  vec3 lit = uColor.rgb * (0.34 + 0.18 * sky + 0.6 * diffuse);
  float fog = clamp((distance(vWorld, uCameraPosition) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  fragColor = vec4(mix(lit, uFogColor, fog * fog), uColor.a);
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

}  // namespace

ScenePainter::~ScenePainter() {
  for (auto& [id, gpu] : meshes_) {
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ibo);
    glDeleteVertexArrays(1, &gpu.vao);
  }
  if (flatVbo_ != 0) glDeleteBuffers(1, &flatVbo_);
  if (flatVao_ != 0) glDeleteVertexArrays(1, &flatVao_);
}

bool ScenePainter::Init(gl::Dialect dialect, std::string& error) {
  if (!lit_.Build("scene", kLitVertex, kLitFragment, dialect, error)) return false;
  if (!flat_.Build("effects", kFlatVertex, kFlatFragment, dialect, error)) return false;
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
  // Each draw costs a software renderer far more than its triangles: leave out what is off screen.
  std::vector<const Renderer*> renderers;
  renderers.reserve(all.size());
  for (const Renderer* r : all)
    if (InView(r->WorldBounds(), viewProjection)) renderers.push_back(r);
  const SceneNode& eye = camera->Node();
  const Vec3 cameraPosition = eye.Position();
  const double now = world.GetTime().TimeSinceStart();

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  // The camera's view mirrors handedness: faces wound counter-clockwise seen from outside
  // reach the screen clockwise, and the shader's front-facing test must say "outside".
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  lit_.Use();
  glUniformMatrix4fv(lit_.Uniform("uViewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
  glUniform3fv(lit_.Uniform("uLightDirection"), 1, &kTowardsLight[0]);
  glUniform3fv(lit_.Uniform("uCameraPosition"), 1, &cameraPosition[0]);
  glUniform3f(lit_.Uniform("uFogColor"), background.r, background.g, background.b);
  glUniform2f(lit_.Uniform("uFog"), kFogStart, std::max(kFogStart + 1.0f, std::min(kFogEnd, camera->FarClipPlane())));
  shadows_.clear();
  effects_.clear();
  DrawRenderers(renderers, false);
  for (const Renderer* r : renderers) AddShadow(*r, now);

  // Blobs, then see-through meshes, then the effects: blended over what is solid.
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawFlat(shadows_, viewProjection);
  lit_.Use();
  DrawRenderers(renderers, true);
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

void ScenePainter::DrawRenderers(const std::vector<const Renderer*>& renderers, bool transparent) {
  const GLint model = lit_.Uniform("uModel");
  const GLint normalMatrix = lit_.Uniform("uNormalMatrix");
  const GLint color = lit_.Uniform("uColor");
  for (const Renderer* r : renderers) {
    const Color c = Clamped(r->GetColor());
    if ((c.a < 0.999f) != transparent || c.a <= 0.0f) continue;
    GpuMesh& gpu = Prepare(*r);
    if (gpu.indexCount == 0) continue;
    const Mat4 m = r->Node().LocalToWorld();
    const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
    glUniformMatrix4fv(model, 1, GL_FALSE, &m[0][0]);
    glUniformMatrix3fv(normalMatrix, 1, GL_FALSE, &n[0][0]);
    glUniform4fv(color, 1, &c[0]);
    glBindVertexArray(gpu.vao);
    glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
  }
  glBindVertexArray(0);
}

ScenePainter::GpuMesh& ScenePainter::Prepare(const Renderer& renderer) {
  GpuMesh& gpu = meshes_[renderer.InstanceId()];
  gpu.lastFrame = frame_;
  const Mesh* mesh = renderer.SharedMesh().get();
  const auto* skinned = dynamic_cast<const SkinnedMesh*>(&renderer);
  const std::uint64_t weights = skinned != nullptr ? skinned->WeightsRevision() : 0;
  if (gpu.vao == 0 || gpu.source != mesh || gpu.revision != renderer.MeshRevision() || gpu.weightsRevision != weights) {
    Upload(gpu, renderer);
    gpu.source = mesh;
    gpu.revision = renderer.MeshRevision();
    gpu.weightsRevision = weights;
  }
  return gpu;
}

void ScenePainter::Upload(GpuMesh& gpu, const Renderer& renderer) {
  const Mesh& mesh = *renderer.SharedMesh();
  ++uploads_;
  const auto* skinned = dynamic_cast<const SkinnedMesh*>(&renderer);
  std::vector<Vec3> positions = skinned != nullptr && !mesh.blendShapes.empty() ? skinned->DeformedPositions() : mesh.positions;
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

  if (gpu.vao == 0) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
  }
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
               skinned != nullptr ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  gpu.indexCount = static_cast<GLsizei>(indices.size());
}

void ScenePainter::AddShadow(const Renderer& renderer, double now) {
  GpuMesh& state = meshes_[renderer.InstanceId()];
  const Vec3 position = renderer.Node().Position();
  if (glm::length(position - state.lastPosition) > 1e-4f) state.movedAt = now;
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
}

void ScenePainter::Forget(std::uint64_t frame) {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (frame - it->second.lastFrame > kForgetAfterFrames) {
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      glDeleteVertexArrays(1, &it->second.vao);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}
