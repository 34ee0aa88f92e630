/*
 * Links a trigger to the nearest AsyncSliceable on the first frame, then lets each blade that
 * enters start a routine. The routine waits a frame and builds the plane from the blade's pose at
 * that moment.
 */
#include "game/slicing/BladeSliceableAsync.h"

#include "core/SceneNode.h"
#include "core/physics/Collider.h"
#include "core/slicing/AsyncSliceable.h"
#include "game/slicing/Blade.h"

Vec3 BladeSliceableAsync::GetCollisionPoint(const Blade& blade) const {
  const Vec3 o = blade.Origin();
  const Vec3 d = blade.BladeDirection();
  // Projection onto the line, which relies on d having unit length: o = (0, 0, 0), d = (0, 0, -1)
  // and a node at (1, 2, -3) give (0, 0, -3).
  return o + d * glm::dot(Node().Position() - o, d);
}

void BladeSliceableAsync::OnFirstFrame() {
  for (SceneNode* n = &Node(); n; n = n->Parent())
    for (const auto& c : n->Components())
      if (auto* s = dynamic_cast<AsyncSliceable*>(c.get())) {
        sliceableAsync = Ref<AsyncSliceable>(s, c->Life());
        return;
      }
}

void BladeSliceableAsync::OnTriggerEnter(Collider& other) {
  Blade* blade = other.Node().GetComponent<Blade>();
  if (!blade) return;
  StartRoutine(Slice(Ref<Blade>(blade)));
}

Routine BladeSliceableAsync::Slice(Ref<Blade> blade) {
  co_await NextFrame{};
  // The blade may be gone after the wait.
  if (!blade) co_return;
  blade->BeginNewSlice();
  const Vec3 c = GetCollisionPoint(*blade);
  const Vec3 up = blade->Node().Up();
  // Perpendicular to both vectors, so the plane contains the blade's line and its up axis.
  const Vec3 n = glm::normalize(glm::cross(-up, blade->BladeDirection()));
  // A blade lying along its own up axis gives no plane; the service refuses it with a warning.
  if (AsyncSliceable* s = Sliceable()) s->Slice(Plane{n, -glm::dot(n, c)}, blade->SliceID(), {});
}

std::unique_ptr<Component> BladeSliceableAsync::CopyComponent() const {
  return std::make_unique<BladeSliceableAsync>();
}
