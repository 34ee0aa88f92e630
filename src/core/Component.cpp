/*
 * Reaches the world through the node and reports freed components there.
 */
#include "core/Component.h"

#include "core/SceneNode.h"
#include "core/World.h"

World& Component::GetWorld() const { return node_->GetWorld(); }

Component::~Component() {
  if (node_) node_->GetWorld().ObjectFreed();
}
