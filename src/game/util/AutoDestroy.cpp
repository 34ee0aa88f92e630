#include "game/util/AutoDestroy.h"

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/TypeBuilder.h"

void AutoDestroy::Describe(TypeBuilder<AutoDestroy>& b) { b.Field("sec", &AutoDestroy::sec); }

// Each enabling queues another destruction; the earliest one due wins and the rest are harmless.
void AutoDestroy::OnEnable() { GetWorld().Destroy(Node(), sec); }
