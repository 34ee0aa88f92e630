#include "core/camera/VirtualCamera.h"

#include <cmath>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/camera/CameraRigExtension.h"
#include "core/camera/CameraRigSystem.h"
#include "core/data/DataError.h"
#include "core/data/RecordCodec.h"
#include "core/data/TypeBuilder.h"

namespace {
// ln(0.01): a damped value has 1 % of its distance left after the damping time.
constexpr float kLogResidual = -4.6051702f;

// Share of the remaining distance covered in `dt` seconds with damping time `damp`; the first
// computation (dt < 0) and an undamped axis cover all of it.
float DampFactor(float damp, float dt) {
  if (dt < 0.0f || !(damp > 0.0f) || !std::isfinite(damp)) return 1.0f;
  return 1.0f - std::exp(kLogResidual * dt / damp);
}

// Rotation whose +Z axis points along `forward` and whose +Y axis is as close to world up as it
// can be; `fallback` when the direction is zero or straight up or down.
Quat LookRotation(Vec3 forward, const Quat& fallback) {
  const float len = glm::length(forward);
  if (!(len > 1e-6f)) return fallback;
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(Vec3(0, 1, 0), f);
  if (glm::length(r) < 1e-6f) return fallback;
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

}  // namespace

/// "body": {"followOffset": [x, y, z], "damping": [x, y, z]}.
template <>
struct FieldCodec<CameraTransposer> {
  static bool Decode(const nlohmann::json& j, CameraTransposer& out, const FieldContext& ctx,
                     FieldError& err) {
    return DecodeRecord(j, out, ctx, err,
                        RecordMember<CameraTransposer, Vec3>{"followOffset", &CameraTransposer::FollowOffset},
                        RecordMember<CameraTransposer, Vec3>{"damping", &CameraTransposer::Damping});
  }
};

/// "aim": {"trackedObjectOffset": [x, y, z], "damping": seconds}.
template <>
struct FieldCodec<CameraComposer> {
  static bool Decode(const nlohmann::json& j, CameraComposer& out, const FieldContext& ctx,
                     FieldError& err) {
    return DecodeRecord(
        j, out, ctx, err,
        RecordMember<CameraComposer, Vec3>{"trackedObjectOffset", &CameraComposer::TrackedObjectOffset},
        RecordMember<CameraComposer, float>{"damping", &CameraComposer::Damping});
  }
};

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& b) {
  b.Field("follow", &VirtualCamera::Follow)
      .Field("lookAt", &VirtualCamera::LookAt)
      .Field("priority", &VirtualCamera::Priority)
      .Field("body", &VirtualCamera::body_)
      .Field("aim", &VirtualCamera::aim_);
}

void VirtualCamera::OnEnable() {
  valid_ = false;
  GetWorld().CameraRigs().Add(*this);
}

void VirtualCamera::OnDisable() { GetWorld().CameraRigs().Remove(*this); }

bool VirtualCamera::ExtensionsCurrent() const {
  const auto& components = Node().Components();
  if (components.size() != gatheredFrom_.size()) return false;
  for (std::size_t i = 0; i < components.size(); ++i)
    if (components[i].get() != gatheredFrom_[i].first || components[i]->InstanceId() != gatheredFrom_[i].second)
      return false;
  return true;
}

void VirtualCamera::GatherExtensions(std::vector<Ref<CameraRigExtension>>& out) const {
  out.clear();
  for (CameraRigExtension* e : Node().GetComponents<CameraRigExtension>()) out.emplace_back(e);
}

void VirtualCamera::CallExtensions(CameraStage stage, float deltaTime) {
  // Gathered before the calls: an extension may add or remove components, which the next
  // stage sees. A call made from inside an extension gathers a list of its own.
  std::vector<Ref<CameraRigExtension>> nestedList;
  const bool nested = callingExtensions_;
  if (nested) {
    GatherExtensions(nestedList);
  } else if (!ExtensionsCurrent()) {
    GatherExtensions(extensions_);
    gatheredFrom_.clear();
    for (const auto& c : Node().Components()) gatheredFrom_.emplace_back(c.get(), c->InstanceId());
  }
  const std::vector<Ref<CameraRigExtension>>& extensions = nested ? nestedList : extensions_;
  callingExtensions_ = true;
  // Each under the world's hook guard: a throwing extension is logged and loses only its own
  // correction; the rig and the other extensions go on.
  for (auto& ref : extensions)
    if (CameraRigExtension* e = ref.Get(); e && e->IsActiveAndEnabled())
      GetWorld().RunHook(*e, "PostPipelineStageCallback",
                         [&] { e->PostPipelineStageCallback(*this, stage, state_, deltaTime); });
  callingExtensions_ = nested;
}

void VirtualCamera::UpdateRig(SceneNode& driven, float deltaTime) {
  const float dt = valid_ ? deltaTime : -1.0f;
  const Vec3 previous = valid_ ? state_.RawPosition : driven.Position();
  const Quat previousRotation = valid_ ? state_.RawOrientation : driven.Rotation();
  state_.PositionCorrection = Vec3(0.0f);
  state_.OrientationCorrection = math::Identity();

  // Body: towards the follow target plus its offset, each axis with its own damping.
  Vec3 position = previous;
  if (SceneNode* follow = Follow.Get()) {
    const Vec3 desired = follow->Position() + body_.FollowOffset;
    for (int axis = 0; axis < 3; ++axis)
      position[axis] += (desired[axis] - previous[axis]) * DampFactor(body_.Damping[axis], dt);
  }
  state_.RawPosition = position;
  CallExtensions(CameraStage::Body, dt);

  // Aim: from wherever the body stage (and its extensions) left the camera.
  Quat rotation = previousRotation;
  SceneNode* lookAt = LookAt ? LookAt.Get() : Follow.Get();
  if (lookAt) {
    const Vec3 aimPoint = lookAt->Position() + aim_.TrackedObjectOffset;
    const Quat desired = LookRotation(aimPoint - state_.RawPosition, previousRotation);
    rotation = glm::slerp(previousRotation, desired, DampFactor(aim_.Damping, dt));
  }
  state_.RawOrientation = glm::normalize(rotation);
  CallExtensions(CameraStage::Aim, dt);
  CallExtensions(CameraStage::Noise, dt);
  CallExtensions(CameraStage::Finalize, dt);

  driven.SetPosition(state_.FinalPosition());
  driven.SetRotation(state_.FinalOrientation());
  valid_ = true;
}
