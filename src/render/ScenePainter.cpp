#include "render/ScenePainter.h"

#include "core/World.h"
#include "core/camera/Camera.h"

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
uniform vec2 uFog;  // start, end distance
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, uLightDirection), 0.0);
  float sky = 0.5 + 0.5 * n.y;  // a little more light from above than from below
  vec3 lit = uColor.rgb * (0.38 + 0.17 * sky + 0.55 * diffuse);
  float fog = clamp((distance(vWorld, uCameraPosition) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  fragColor = vec4(mix(lit, uFogColor, fog), uColor.a);
}
)";

}  // namespace

ScenePainter::~ScenePainter() = default;

bool ScenePainter::Init(gl::Dialect dialect, std::string& error) {
  return lit_.Build("scene", kLitVertex, kLitFragment, dialect, error);
}

void ScenePainter::Draw(World& world, int, int) {
  Camera* camera = Camera::Main(world);
  const Color background = camera != nullptr ? camera->BackgroundColor() : Color(0.0f, 0.0f, 0.0f, 1.0f);
  glClearColor(background.r, background.g, background.b, 1.0f);
  glClearDepthf(1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
