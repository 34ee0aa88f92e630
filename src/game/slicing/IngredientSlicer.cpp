#include "game/slicing/IngredientSlicer.h"

#include <algorithm>
#include <cmath>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"
#include "core/render/Renderer.h"
#include "core/services/Services.h"
#include "game/flow/LevelController.h"
#include "game/run/RollerController.h"

namespace {
// World units. Bounds of a cut part carry float noise of about 1e-6; one slide step is
// centeringSpeed / 60 (0.08 at the default), so this only catches parts that are centred.
constexpr float kCentredWithin = 1e-4f;
// A cut that would leave a part thinner than this share of the body, measured across the
// plane, is refused: such a sliver changes nothing a player sees but would use up a cut.
constexpr float kMinPartShare = 0.02f;

/// True when `plane` leaves at least `kMinPartShare` of `body`'s extent across it on each side.
bool CutsAWorthwhilePart(const Bounds& body, const Plane& plane) {
  if (body.IsEmpty()) return true;  // nothing to measure: the service decides
  float lo = 1e30f, hi = -1e30f;
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner((i & 1) ? body.max.x : body.min.x, (i & 2) ? body.max.y : body.min.y,
                      (i & 4) ? body.max.z : body.min.z);
    const float d = glm::dot(plane.normal, corner) + plane.distance;
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  const float least = kMinPartShare * (hi - lo);
  return -lo >= least && hi >= least;
}
}  // namespace

void IngredientSlicer::Describe(TypeBuilder<IngredientSlicer>& b) {
  b.Field("rollerController", &IngredientSlicer::rollerController)
      .Field("maxSliceCount", &IngredientSlicer::maxSliceCount)
      .Field("centeringSpeed", &IngredientSlicer::centeringSpeed);
}

std::unique_ptr<Component> IngredientSlicer::CopyComponent() const {
  auto copy = std::make_unique<IngredientSlicer>();
  copy->rollerController = rollerController;
  copy->maxSliceCount = maxSliceCount;
  copy->centeringSpeed = centeringSpeed;
  copy->cutsMade_ = cutsMade_;
  CopySliceStateTo(*copy);
  return copy;
}

const IngredientSlicer* IngredientSlicer::OfBody(const RollerController* roller) {
  const Renderer* body = roller ? roller->RollerRenderer() : nullptr;
  return body ? body->Node().GetComponent<IngredientSlicer>() : nullptr;
}

bool IngredientSlicer::OnRoller() const {
  const RollerController* rc = rollerController.Get();
  const SceneNode* rolling = rc ? rc->Roller() : nullptr;
  return !rolling || Node().IsChildOf(*rolling);
}

std::optional<SliceRequest> IngredientSlicer::PrepareData(const Plane& plane) {
  // A part cut off earlier is waste on its way out: cutting it again would have it re-centre
  // a roller it no longer rides on (and slide the roller off the track).
  if (maxSliceCount == 0 || !OnRoller()) return std::nullopt;
  if (const Renderer* body = Node().GetComponent<Renderer>(); body && !CutsAWorthwhilePart(body->WorldBounds(), plane))
    return std::nullopt;
  return SliceableBase::PrepareData(plane);
}

void IngredientSlicer::Discard(SceneNode& part) {
  LevelController* level = LevelController::Instance.Get();
  part.SetParent(level ? level->unparentObjectsHolder.Get() : nullptr, true);
  GetWorld().Destroy(part, 5.0f);
}

void IngredientSlicer::OnSliceFinished(const SliceOutcome& outcome) {
  if (!outcome.sliced) return;
  SceneNode* neg = outcome.outObjectNeg.Get();
  SceneNode* pos = outcome.outObjectPos.Get();
  if (!neg || !pos) return;
  --maxSliceCount;
  ++cutsMade_;
  if (OnRoller()) GetWorld().GetServices().OnSoundCue.Invoke("cut");
  for (SceneNode* part : {neg, pos})
    if (auto* s = part->GetComponent<IngredientSlicer>()) {
      s->maxSliceCount = maxSliceCount;
      s->cutsMade_ = cutsMade_;
    }
  Renderer* negRenderer = neg->GetComponent<Renderer>();
  Renderer* posRenderer = pos->GetComponent<Renderer>();
  const float a = negRenderer ? negRenderer->WorldBounds().Size().x : 0.0f;
  const float b = posRenderer ? posRenderer->WorldBounds().Size().x : 0.0f;
  if (a > b) {
    Discard(*pos);
    StartRoutine(ChangeRollerCenterRoutine(false, Ref<Renderer>(posRenderer), Ref<Renderer>(negRenderer)));
  } else if (a < b) {
    Discard(*neg);
    StartRoutine(ChangeRollerCenterRoutine(true, Ref<Renderer>(posRenderer), Ref<Renderer>(negRenderer)));
  } else {
    GetWorld().GetServices().Log().Error("Slicing didnt work", this);
  }
  if (RollerController* roller = rollerController.Get()) roller->AssignRollerCollider();
}

Routine IngredientSlicer::ChangeRollerCenterRoutine(bool isPosObjSave, Ref<Renderer> posObjRenderer,
                                                    Ref<Renderer> negObjRenderer) {
  co_await Seconds{0.2f};
  const Ref<Renderer> kept = isPosObjSave ? posObjRenderer : negObjRenderer;
  // Re-read before every step; the routine ends once the handle, the roller or the part is gone,
  // or the part no longer rides on the roller (then no step of the roller can move it).
  auto handleX = [&](float& h, float& c) {
    RollerController* rc = rollerController.Get();
    SceneNode* handle = rc ? rc->RollerHandler() : nullptr;
    SceneNode* rolling = rc ? rc->Roller() : nullptr;
    if (!handle || !rolling || !kept || !kept->Node().IsChildOf(*rolling)) return false;
    h = handle->Position().x;
    c = kept->WorldBounds().Center().x;
    return true;
  };
  float h = 0, c = 0;
  if (!handleX(h, c)) co_return;
  const Time& time = GetWorld().GetTime();
  // Centred already (within float noise of the bounds, or not comparable at all): there is no
  // side to slide to.
  if (!(std::fabs(h - c) > kCentredWithin)) {
    GetWorld().GetServices().Log().Error("Something Wrong With Slicer", this);
    co_return;
  }
  if (h < c) {
    while (handleX(h, c) && !(h - c > 0)) {
      SceneNode& roller = *rollerController->Roller();
      // The positive part waits for the end of the frame, the negative one for the next
      // physics step; each step uses the delta of what it waited for.
      const float dt = isPosObjSave ? time.DeltaTime() : time.FixedDeltaTime();
      roller.SetPosition(roller.Position() + roller.Up() * (centeringSpeed * dt));
      if (isPosObjSave) co_await EndOfFrame{};
      else co_await NextPhysicsStep{};
    }
  } else {
    while (handleX(h, c) && !(h - c < 0)) {
      SceneNode& roller = *rollerController->Roller();
      roller.SetPosition(roller.Position() - roller.Up() * (centeringSpeed * time.FixedDeltaTime()));
      co_await NextPhysicsStep{};
    }
  }
}
