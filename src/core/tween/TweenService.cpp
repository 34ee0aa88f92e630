#include "core/tween/TweenService.h"

#include <algorithm>
#include <cassert>

#include "core/Ref.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/tween/RotateTween.h"

TweenService::TweenService(World& world) : world_(world) {}

TweenService::~TweenService() {
  // Callbacks may hold handles to their own tweens; dropping the functions breaks those cycles.
  for (auto& t : tweens_)
    if (!t->nested_) t->Release();
}

TweenPtr TweenService::Add(TweenPtr tween) {
  tween->SetEase(defaultEase_);
  tweens_.push_back(tween);
  return tween;
}

TweenPtr TweenService::ScaleTo(SceneNode& node, const Vec3& target, float duration) {
  Ref<SceneNode> n(node);
  auto t = To([n] { return n ? n->LocalScale() : Vec3(1.0f); },
              [n](Vec3 v) {
                if (SceneNode* p = n.Get()) p->SetLocalScale(v);
              },
              target, duration);
  t->SetTarget(Ref<Object>(node));
  return t;
}

TweenPtr TweenService::ScaleAxisTo(SceneNode& node, int axis, float target, float duration) {
  assert(axis >= 0 && axis <= 2 && "scale axis is 0, 1 or 2");
  axis = std::clamp(axis, 0, 2);
  Ref<SceneNode> n(node);
  auto t = To([n, axis] { return n ? n->LocalScale()[axis] : 1.0f; },
              [n, axis](float v) {
                if (SceneNode* p = n.Get()) {
                  Vec3 s = p->LocalScale();
                  s[axis] = v;
                  p->SetLocalScale(s);
                }
              },
              target, duration);
  t->SetTarget(Ref<Object>(node));
  return t;
}

TweenPtr TweenService::RotateBy(SceneNode& node, const Vec3& eulerDegrees, float duration) {
  return Add(std::make_shared<RotateTween>(node, eulerDegrees, duration));
}

TweenPtr TweenService::MoveTo(SceneNode& node, const Vec3& worldTarget, float duration) {
  Ref<SceneNode> n(node);
  auto t = To([n] { return n ? n->Position() : Vec3(0.0f); },
              [n](Vec3 v) {
                if (SceneNode* p = n.Get()) p->SetPosition(v);
              },
              worldTarget, duration);
  t->SetTarget(Ref<Object>(node));
  return t;
}

TweenPtr TweenService::LocalMoveTo(SceneNode& node, const Vec3& localTarget, float duration) {
  Ref<SceneNode> n(node);
  auto t = To([n] { return n ? n->LocalPosition() : Vec3(0.0f); },
              [n](Vec3 v) {
                if (SceneNode* p = n.Get()) p->SetLocalPosition(v);
              },
              localTarget, duration);
  t->SetTarget(Ref<Object>(node));
  return t;
}

SequencePtr TweenService::Sequence() {
  auto seq = std::make_shared<TweenSequence>();
  tweens_.push_back(seq);
  return seq;
}

std::size_t TweenService::Kill(const Object& target, bool complete) {
  std::size_t n = 0;
  // By index over the tweens present now: completing a tween runs callbacks that may add more.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const TweenPtr t = tweens_[i];
    if (t->nested_ || !t->IsActive()) continue;
    if (t->hasTarget_ && t->target_.Get() == &target) {
      t->Kill(complete);
      ++n;
    } else if (auto* seq = dynamic_cast<TweenSequence*>(t.get())) {
      n += seq->KillTarget(&target, complete);
    }
  }
  return n;
}

void TweenService::KillAll(bool complete) {
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const TweenPtr t = tweens_[i];
    if (!t->nested_) t->Kill(complete);
  }
}

void TweenService::Step(float deltaSeconds) {
  if (stepping_) return;  // a callback stepping the service again would advance tweens twice
  if (!(deltaSeconds >= 0)) deltaSeconds = 0;
  stepping_ = true;
  // Only the tweens present when the step began; callbacks may append more (they begin next
  // step). Nothing leaves the list until the loop is over, so the list's handle keeps each
  // tween alive while it runs, even when a callback kills it or appends (moving the handles).
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Tween* const t = tweens_[i].get();
    if (t->nested_ || !t->IsActive()) continue;
    if (t->paused_) {
      if (!t->TargetAlive()) t->killed_ = true;  // quietly, paused or not
      continue;
    }
    // Advance itself stops a tween whose target is gone, just as quietly.
    try {
      t->Advance(deltaSeconds);
    } catch (...) {
      t->killed_ = true;  // a callback that threw ends its tween, not the step
      world_.ReportException(nullptr, "a tween callback threw", std::current_exception());
    }
  }
  stepping_ = false;

  // Drop finished tweens and those a sequence took over. The finished ones release their
  // functions only after the list is consistent again, since releasing runs destructors.
  std::vector<TweenPtr> done;
  std::size_t keep = 0;
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    TweenPtr& t = tweens_[i];
    if (t->nested_) continue;
    if (!t->IsActive()) {
      done.push_back(std::move(t));
      continue;
    }
    if (keep != i) tweens_[keep] = std::move(t);
    ++keep;
  }
  tweens_.resize(keep);
  for (auto& t : done) t->Release();
}

std::size_t TweenService::ActiveCount() const {
  return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const TweenPtr& t) {
    return !t->nested_ && t->IsActive();
  }));
}
