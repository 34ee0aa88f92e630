#include "core/physics/CachingDispatcher.h"

#include <typeinfo>

#include "core/SceneNode.h"
#include "core/physics/Collider.h"
#include "core/physics/ContactPairSet.h"
#include "core/physics/OverlapTests.h"
#include "core/physics/PhysicsBody.h"

namespace {
/// Whether a contact of this collider (trigger or solid) can reach anyone: a listener of its
/// enter event or a behaviour of its node that may have the hook (disabled ones too: they may
/// be enabled while the contact lasts).
bool MayHandleContact(PhysicsBody& body, bool trigger, std::uint64_t step) {
  if (body.hearStep != step) {
    const Collider& c = *body.collider;
    body.hearStep = step;
    body.mayHearTriggers = c.onTriggerEnter.ListenerCount() > 0;
    body.mayHearCollisions = c.onCollisionEnter.ListenerCount() > 0;
    for (const auto& comp : c.Node().Components())
      if (const Behaviour* beh = comp->AsBehaviour()) {
        body.mayHearTriggers = body.mayHearTriggers || beh->MayHandleTriggers();
        body.mayHearCollisions = body.mayHearCollisions || beh->MayHandleCollisions();
      }
  }
  return trigger ? body.mayHearTriggers : body.mayHearCollisions;
}

/// Drops a pair's contact computation (and its contact points) until it is needed again.
void ForgetContacts(btBroadphasePair& pair, btCollisionDispatcher& d) {
  if (!pair.m_algorithm) return;
  pair.m_algorithm->~btCollisionAlgorithm();
  d.freeCollisionAlgorithm(pair.m_algorithm);
  pair.m_algorithm = nullptr;
}
}  // namespace

void CachingDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs,
                                                  const btDispatcherInfo& info, btDispatcher*) {
  // Near adds and frees algorithms and manifolds but never removes a pair, so the array
  // stands still during the walk.
  btBroadphasePairArray& array = pairs->getOverlappingPairArray();
  for (int i = 0; i < array.size(); ++i) {
    btBroadphasePair& pair = array[i];
    const auto* oa = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!oa->isActive() && !ob->isActive()) continue;  // both asleep: their contacts stand
    Near(pair, *this, info);
  }
}

namespace {
/// Whether `rel` is the placement `c` recorded, within a tenth of a millimetre: node chains far
/// from the origin carry that much rounding from step to step. The test is against the last
/// computed placement, so the error never adds up.
bool SamePlacement(const btTransform& c, const btTransform& rel) {
  const btMatrix3x3 db = c.getBasis() - rel.getBasis();
  return (c.getOrigin() - rel.getOrigin()).length2() < 1e-8f &&
         db[0].length2() + db[1].length2() + db[2].length2() < 1e-8f;
}
}  // namespace

void CachingDispatcher::Near(btBroadphasePair& pair, btCollisionDispatcher& d,
                             const btDispatcherInfo& info) {
  auto& self = static_cast<CachingDispatcher&>(d);
  auto* oa = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* ob = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  auto* a = static_cast<PhysicsBody*>(oa->getUserPointer());
  auto* b = static_cast<PhysicsBody*>(ob->getUserPointer());
  if (!oa->isActive() && !ob->isActive()) return;  // both asleep: their contacts stand
  // Colliders of one node are one object: they never touch each other.
  if (a && b && a->node == b->node) return;
  // Two colliders that push nothing (neither is a dynamic body), whose contact no behaviour
  // or listener of either side may handle, need no contacts at all: a roller on the ground.
  if (a && b && !a->dynamic && !b->dynamic) {
    const bool trigger = a->trigger || b->trigger;
    if (!MayHandleContact(*a, trigger, self.step) && !MayHandleContact(*b, trigger, self.step)) {
      ForgetContacts(pair, d);
      return;
    }
  }
  OverlapAlgorithm* overlap = nullptr;
  if (a && b && IsOverlapPair(*a, *b, *oa, *ob)) {
    if (pair.m_algorithm && typeid(*pair.m_algorithm) == typeid(OverlapAlgorithm)) {
      overlap = static_cast<OverlapAlgorithm*>(pair.m_algorithm);
    } else {
      ForgetContacts(pair, d);
      btCollisionAlgorithmConstructionInfo ci(&d, 0);
      overlap = new (d.allocateCollisionAlgorithm(sizeof(OverlapAlgorithm))) OverlapAlgorithm(ci, oa, ob);
      pair.m_algorithm = overlap;
      self.cache.erase(ContactPairSet::Key(a->serial, b->serial));
    }
  }
  if (!a || !b || a->dynamic || b->dynamic || !pair.m_algorithm) {
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
    return;
  }
  const bool flipped = a->serial > b->serial;
  const btTransform rel = flipped ? ob->getWorldTransform().inverseTimes(oa->getWorldTransform())
                                  : oa->getWorldTransform().inverseTimes(ob->getWorldTransform());
  const std::uint32_t genA = flipped ? b->generation : a->generation;
  const std::uint32_t genB = flipped ? a->generation : b->generation;
  if (overlap) {
    OverlapAlgorithm::Placement& last = overlap->placement;
    // The record stands only if the previous step confirmed it (as a solid pair's record
    // outlives only the steps that visit it).
    if (last.step + 1 == self.step && last.genA == genA && last.genB == genB &&
        SamePlacement(last.relative, rel)) {
      last.step = self.step;
      return;  // unchanged: the answer of the last test stands
    }
    overlap->Update(*oa, *ob);
    last = OverlapAlgorithm::Placement{rel, genA, genB, self.step};
    return;
  }
  const std::uint64_t key = ContactPairSet::Key(a->serial, b->serial);
  auto it = self.cache.find(key);
  if (it != self.cache.end() && it->second.genA == genA && it->second.genB == genB &&
      SamePlacement(it->second.relative, rel)) {
    it->second.step = self.step;
    return;  // unchanged: the manifold from the last computation stands
  }
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
  self.cache[key] = Cached{rel, genA, genB, self.step};
}
