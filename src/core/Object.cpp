/*
 * Issues object ids and, on destruction, marks the shared liveness cell dead.
 */
#include "core/Object.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> nextObjectId{1};
}

Object::Object() : life_(std::make_shared<ObjectLife>()), id_(nextObjectId++) {}

Object::~Object() { life_->alive = false; }
