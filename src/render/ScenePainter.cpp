/*
 * Turns a world into GL draw calls. Draw has the builder fill list_, and Execute plays that list:
 * mesh buffers are brought up to date, instances uploaded, opaque batches drawn, then shadows,
 * transparent batches and effects blended on top. The geometry in meshes_ lasts between frames and
 * changes only through the list's uploads and releases, so a batch must name a mesh that was
 * uploaded and not yet released. Init must succeed before the first Draw, since it makes the
 * programs and buffers used here.
 */
#include "render/ScenePainter.h"

#include <algorithm>
#include <cstddef>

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

// The count of figures around the body is rounded to a whole number because atan jumps by a full
// turn at the seam. With k = 2, floor(7.54 + 0.5) gives 8, so v runs from 0 to 8 and fract(v)
// agrees on both sides. Fog is squared to come in gently: with a start of 20 and an end of 60, a
// point 40 away gets 0.5, which mixes in 0.25 of the fog colour.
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

// Positions are already in world space, so no model matrix is applied.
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

// The frame's instances reach the GPU as the draw list holds them: model matrix, normal
// matrix, colour, pattern colour, pattern kind and scale.
constexpr GLsizei kInstanceStride = static_cast<GLsizei>(sizeof(DrawInstance));
// These must match the locations in kLitVertex. A matrix takes one location per column, and the
// MeshBuffers constructor walks from the first to the last, so the range must stay without gaps.
constexpr GLuint kModelAt = 2, kNormalMatrixAt = 6, kColorAt = 9, kPatternColorAt = 10,
                 kPatternAt = 11;  // attribute locations

// glVertexAttribPointer takes a byte offset into the bound buffer through a pointer parameter; the
// result must not be dereferenced.
const void* At(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

// One mesh content on the GPU.
struct ScenePainter::MeshBuffers {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;

  MeshBuffers() {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    // A vertex is six floats, position then normal, so the normal starts at byte 12 of 24.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), At(3 * sizeof(float)));
    // The instance attributes point into the frame's instance buffer at each draw.
    for (GLuint at = kModelAt; at <= kPatternAt; ++at) {
      glEnableVertexAttribArray(at);
      // A divisor of 1 advances the attribute once per instance instead of once per vertex.
      glVertexAttribDivisor(at, 1);
    }
    // The vertex array records this binding, so it has to be made while vao is bound. Fill and
    // DrawBatches then reach the indices by binding vao alone.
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

  // Replaces both buffers whole, so a content may change size between calls. Only vbo is bound by
  // hand, because the array buffer binding is not part of a vertex array.
  void Fill(const MeshContent& content) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(content.vertices.size() * sizeof(float)),
                 content.vertices.data(), content.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(content.indices.size() * sizeof(std::uint32_t)),
                 content.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    indexCount = static_cast<GLsizei>(content.indices.size());
  }
};

ScenePainter::ScenePainter() = default;

ScenePainter::~ScenePainter() {
  meshes_.clear();  // frees the mesh buffers while the context is current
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
  // The attribute pointers set below record flatVbo_ in this vertex array. DrawFlat can later give
  // that buffer new storage without setting them again, since its name stays the same.
  glBindVertexArray(flatVao_);
  glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
  const auto stride = static_cast<GLsizei>(sizeof(FlatVertex));
  glEnableVertexAttribArray(0);
  // Only the first member of each group is named here; the rest of the group must follow it as
  // adjacent floats.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, At(offsetof(FlatVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, At(offsetof(FlatVertex, r)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, At(offsetof(FlatVertex, u)));
  glBindVertexArray(0);
  return true;
}

void ScenePainter::Draw(World& world, int width, int height) {
  builder_.Build(world, width, height, list_);
  Execute(list_);
}

void ScenePainter::Execute(const DrawList& list) {
  lastFrame_ = DrawFigures{};
  glClearColor(list.background.r, list.background.g, list.background.b, 1.0f);
  // glClear leaves depth untouched while depth writes are off.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  UpdateMeshes(list);
  // Mesh changes are applied before this return, so the GPU copies follow the list even in a frame
  // without a view, which shows just the background.
  if (!list.hasView) return;
  // Every instance of the frame goes to the GPU in one upload.
  if (!list.instances.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.instances.size() * sizeof(DrawInstance)),
                 list.instances.data(), GL_STREAM_DRAW);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Both sides are drawn; the fragment shader turns the normal round for back faces.
  glDisable(GL_CULL_FACE);
  // The camera's view mirrors handedness: faces wound counter-clockwise seen from outside
  // reach the screen clockwise, and the shader's front-facing test must say "outside".
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  UseLit(list);
  DrawBatches(list, DrawPass::Opaque);

  // Blobs, then see-through meshes, then the effects: blended over what is solid.
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque. Drawing alpha 0.5 over 1
  // gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The depth test stays on, so solid meshes still hide blended ones, but blended surfaces no
  // longer write depth and cannot hide each other.
  glDepthMask(GL_FALSE);
  DrawFlat(list.shadows, list.viewProjection);
  // DrawFlat may have switched programs. Uniform values stay with their program, so those set by
  // UseLit still hold.
  lit_.Use();
  DrawBatches(list, DrawPass::Transparent);
  DrawFlat(list.effects, list.viewProjection);
  // Puts the state back for whatever draws next, such as the UI painter.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glFrontFace(GL_CCW);
}

void ScenePainter::UpdateMeshes(const DrawList& list) {
  for (const MeshContent* content : list.uploads) {
    // A new id gets a null entry here, which the next line fills; a known id reuses its buffers.
    std::unique_ptr<MeshBuffers>& buffers = meshes_[content->id];
    if (!buffers) buffers = std::make_unique<MeshBuffers>();
    buffers->Fill(*content);
  }
  // Releases come after uploads, so an id in both lists ends up freed.
  for (MeshId id : list.released) meshes_.erase(id);
}

void ScenePainter::UseLit(const DrawList& list) {
  lit_.Use();
  glUniformMatrix4fv(viewProjectionAt_, 1, GL_FALSE, &list.viewProjection[0][0]);
  glUniform3fv(lit_.Uniform("uLightDirection"), 1, &list.towardsLight[0]);
  glUniform3fv(lit_.Uniform("uCameraPosition"), 1, &list.cameraPosition[0]);
  // The fog takes the background colour, so distant meshes fade into what the clear left.
  glUniform3f(lit_.Uniform("uFogColor"), list.background.r, list.background.g, list.background.b);
  glUniform2f(lit_.Uniform("uFog"), list.fogStart, list.fogEnd);
}

void ScenePainter::DrawBatches(const DrawList& list, DrawPass pass) {
  for (const DrawBatch& batch : list.batches) {
    if (batch.pass != pass) continue;
    // at() throws for a mesh that was never uploaded or is already released.
    const MeshBuffers& mesh = *meshes_.at(batch.mesh);
    glBindVertexArray(mesh.vao);
    // Each glVertexAttribPointer below captures the buffer bound at that moment, so the instance
    // buffer must be bound first.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // The draw call has no first-instance argument, so the batch's start goes into the attribute
    // offsets: with firstInstance 5, instance 0 reads from byte 5 × sizeof(DrawInstance).
    const std::size_t base = batch.firstInstance * sizeof(DrawInstance);
    auto at = [base](std::size_t member) { return At(base + member); };
    for (GLuint column = 0; column < 4; ++column)
      glVertexAttribPointer(kModelAt + column, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                            at(offsetof(DrawInstance, model) + column * sizeof(Vec4)));
    for (GLuint column = 0; column < 3; ++column)
      glVertexAttribPointer(kNormalMatrixAt + column, 3, GL_FLOAT, GL_FALSE, kInstanceStride,
                            at(offsetof(DrawInstance, normalMatrix) + column * sizeof(Vec3)));
    glVertexAttribPointer(kColorAt, 4, GL_FLOAT, GL_FALSE, kInstanceStride, at(offsetof(DrawInstance, color)));
    glVertexAttribPointer(kPatternColorAt, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                          at(offsetof(DrawInstance, patternColor)));
    glVertexAttribPointer(kPatternAt, 2, GL_FLOAT, GL_FALSE, kInstanceStride, at(offsetof(DrawInstance, pattern)));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(batch.instanceCount));
    // A mesh of 36 indices drawn 10 times counts as 12 × 10 = 120 triangles.
    lastFrame_.triangles += static_cast<std::uint64_t>(mesh.indexCount / 3) * batch.instanceCount;
    ++lastFrame_.drawCalls;
  }
  glBindVertexArray(0);
}

void ScenePainter::DrawFlat(const std::vector<FlatVertex>& vertices, const Mat4& viewProjection) {
  if (vertices.empty()) return;
  flat_.Use();
  glUniformMatrix4fv(flat_.Uniform("uViewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
  glBindVertexArray(flatVao_);
  glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
  const std::size_t bytes = vertices.size() * sizeof(FlatVertex);
  if (bytes > flatCapacity_) {
    // Grows at least twofold so that slowly rising counts rarely reallocate: from 600 bytes, a
    // need for 700 gives 1200. The first call allocates exactly what it needs.
    flatCapacity_ = std::max(bytes, flatCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(flatCapacity_), nullptr, GL_DYNAMIC_DRAW);
  }
  // Shadows and effects share this buffer within a frame. GL runs commands in order, so the second
  // write does not disturb the first draw.
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glBindVertexArray(0);
  lastFrame_.triangles += vertices.size() / 3;
  ++lastFrame_.drawCalls;
}
