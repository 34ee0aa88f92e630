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
  const bool overlapOnly = a && b && IsOverlapPair(*a, *b, *oa, *ob);
  if (overlapOnly && (!pair.m_algorithm || typeid(*pair.m_algorithm) != typeid(OverlapAlgorithm))) {
    ForgetContacts(pair, d);
    btCollisionAlgorithmConstructionInfo ci(&d, 0);
    pair.m_algorithm = new (d.allocateCollisionAlgorithm(sizeof(OverlapAlgorithm))) OverlapAlgorithm(ci, oa, ob);
    self.cache.erase(ContactPairSet::Key(a->serial, b->serial));
  }
  if (!a || !b || a->dynamic || b->dynamic || !pair.m_algorithm) {
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
    return;
  }
  const std::uint64_t key = ContactPairSet::Key(a->serial, b->serial);
  const bool flipped = a->serial > b->serial;
  const btTransform rel = flipped ? ob->getWorldTransform().inverseTimes(oa->getWorldTransform())
                                  : oa->getWorldTransform().inverseTimes(ob->getWorldTransform());
  const std::uint32_t genA = flipped ? b->generation : a->generation;
  const std::uint32_t genB = flipped ? a->generation : b->generation;
  auto it = self.cache.find(key);
  if (it != self.cache.end() && it->second.genA == genA && it->second.genB == genB) {
    const btTransform& c = it->second.relative;
    const btMatrix3x3 db = c.getBasis() - rel.getBasis();
    // Within a tenth of a millimetre: node chains far from the origin carry that much
    // rounding from step to step. The test is against the last computed placement, so
    // the error never adds up.
    const bool same = (c.getOrigin() - rel.getOrigin()).length2() < 1e-8f &&
                      db[0].length2() + db[1].length2() + db[2].length2() < 1e-8f;
    if (same) {
      it->second.step = self.step;
      return;  // unchanged: the manifold from the last computation stands
    }
  }
  if (overlapOnly)
    static_cast<OverlapAlgorithm*>(pair.m_algorithm)->Update(*oa, *ob);
  else
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
  self.cache[key] = Cached{rel, genA, genB, self.step};
}
