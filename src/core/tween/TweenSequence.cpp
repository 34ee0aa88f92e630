#include "core/tween/TweenSequence.h"

#include <algorithm>
#include <limits>

namespace {
constexpr float kPastTheEnd = std::numeric_limits<float>::infinity();

// Marks the item list as in use; nests (restores the outer state on exit).
struct SeekScope {
  explicit SeekScope(bool& f) : flag(f), outer(f) { flag = true; }
  ~SeekScope() { flag = outer; }
  SeekScope(const SeekScope&) = delete;
  SeekScope& operator=(const SeekScope&) = delete;
  bool& flag;
  bool outer;
};
}  // namespace

TweenSequence::TweenSequence() : Tween(0) { Tween::SetEase(Ease::Linear); }

TweenSequence::~TweenSequence() = default;

bool TweenSequence::Adopt(const TweenPtr& tween) {
  if (!tween || tween.get() == this || tween->nested_ || tween->started_ || !tween->IsActive())
    return false;
  // Adding a sequence that already holds this one would make the timeline contain itself.
  if (auto* seq = dynamic_cast<TweenSequence*>(tween.get()); seq && seq->Contains(this)) return false;
  tween->nested_ = true;
  if (tween->loops_ < 0) tween->loops_ = 1;
  // Its delay now runs on the sequence's clock, even if the service had begun counting it.
  tween->delayElapsed_ = 0;
  return true;
}

TweenSequence& TweenSequence::Append(const TweenPtr& tween) {
  if (!Adopt(tween)) return *this;
  const float at = length_;
  Add({at, tween, nullptr, false});
  lastStart_ = at;
  length_ = at + tween->Span();
  SetDurationInternal(length_);
  return *this;
}

TweenSequence& TweenSequence::Join(const TweenPtr& tween) {
  if (!Adopt(tween)) return *this;
  Add({lastStart_, tween, nullptr, false});
  length_ = std::max(length_, lastStart_ + tween->Span());
  SetDurationInternal(length_);
  return *this;
}

TweenSequence& TweenSequence::Insert(float atSeconds, const TweenPtr& tween) {
  if (!Adopt(tween)) return *this;
  const float at = atSeconds > 0 ? atSeconds : 0;
  Add({at, tween, nullptr, false});
  lastStart_ = at;
  length_ = std::max(length_, at + tween->Span());
  SetDurationInternal(length_);
  return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
  lastStart_ = length_;
  if (seconds > 0) length_ += seconds;
  SetDurationInternal(length_);
  return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> fn) {
  return InsertCallback(length_, std::move(fn));
}

TweenSequence& TweenSequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  if (!fn) return *this;
  const float at = atSeconds > 0 ? atSeconds : 0;
  Add({at, nullptr, std::move(fn), false});
  lastStart_ = at;
  length_ = std::max(length_, at);
  SetDurationInternal(length_);
  return *this;
}

void TweenSequence::Add(Item item) {
  pending_.push_back(std::move(item));
  MergePending();
}

void TweenSequence::MergePending() {
  if (seeking_) return;  // the list is being walked; the outermost walk merges when it ends
  for (auto& item : pending_) {
    auto pos = std::upper_bound(items_.begin(), items_.end(), item.at,
                                [](float at, const Item& i) { return at < i.at; });
    items_.insert(pos, std::move(item));
  }
  pending_.clear();
}

bool TweenSequence::Contains(const Tween* t) const {
  for (const auto* list : {&items_, &pending_}) {
    for (const auto& item : *list) {
      if (!item.tween) continue;
      if (item.tween.get() == t) return true;
      if (auto* seq = dynamic_cast<const TweenSequence*>(item.tween.get()); seq && seq->Contains(t))
        return true;
    }
  }
  return false;
}

void TweenSequence::Apply(int /*loopIndex*/, float eased) {
  const bool toEnd = eased >= 1.0f;
  const float target = duration_ > 0 ? std::clamp(eased, 0.0f, 1.0f) * duration_ : 0.0f;
  if (target >= cursor_ || toEnd)
    SeekForward(target, toEnd);
  else
    SeekBackward(target);
}

void TweenSequence::SeekForward(float target, bool toEnd) {
  {
    SeekScope scope(seeking_);
    // Stop at every start and end of an item on the way, so that with a long step the items
    // still finish and begin in time order (an item reads its start value only after the items
    // before it have written their ends). Most steps cross none and need no list.
    if (CrossesItemEnds(target)) WalkItemEndsBefore(target);
    if (!killed_) WalkForward(target, toEnd);
  }
  MergePending();
}

bool TweenSequence::CrossesItemEnds(float target) const {
  for (const auto& item : items_) {
    if (item.at > cursor_ && item.at < target) return true;
    if (!item.tween) continue;
    const float end = item.at + item.tween->Span();
    if (end > cursor_ && end < target) return true;
  }
  return false;
}

void TweenSequence::WalkItemEndsBefore(float target) {
  std::vector<float> stops;
  for (const auto& item : items_) {
    const float ends[2] = {item.at, item.tween ? item.at + item.tween->Span() : item.at};
    for (float b : ends)
      if (b > cursor_ && b < target) stops.push_back(b);
  }
  std::sort(stops.begin(), stops.end());
  stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
  for (float stop : stops)
    if (!WalkForward(stop, false)) break;
}

bool TweenSequence::WalkForward(float stop, bool toEnd) {
  cursor_ = stop;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    Item& item = items_[i];
    if (item.at > stop) break;
    if (item.tween) {
      Tween& t = *item.tween;
      if (!t.IsActive()) continue;
      if (!t.TargetAlive()) {
        t.killed_ = true;  // quietly, like a tween of the service
        continue;
      }
      t.AdvanceTo(toEnd ? kPastTheEnd : stop - item.at);
      if (killed_) return false;
    } else if (!item.fired) {
      item.fired = true;
      if (!Fire(item.callback)) return false;
    }
  }
  return true;
}

void TweenSequence::SeekBackward(float target) {
  {
    SeekScope scope(seeking_);
    std::vector<float> stops;
    for (const auto& item : items_) {
      if (!item.tween) continue;
      const float ends[2] = {item.at, item.at + item.tween->Span()};
      for (float b : ends)
        if (b < cursor_ && b > target) stops.push_back(b);
    }
    std::sort(stops.begin(), stops.end(), std::greater<float>());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    for (float stop : stops)
      if (!WalkBackward(stop)) break;
    if (!killed_) WalkBackward(target);
  }
  MergePending();
}

bool TweenSequence::WalkBackward(float stop) {
  cursor_ = stop;
  for (std::size_t i = items_.size(); i-- > 0;) {
    Item& item = items_[i];
    if (!item.tween || item.tween->killed_) continue;
    Tween& t = *item.tween;
    if (!t.TargetAlive()) {
      t.killed_ = true;
      continue;
    }
    t.SeekBack(stop - item.at);
    if (killed_) return false;
  }
  return true;
}

void TweenSequence::ResetItems(bool rewindTweens) {
  MergePending();
  for (auto& item : items_) {
    item.fired = false;
    if (rewindTweens && item.tween) item.tween->Rewind();
  }
}

void TweenSequence::OnLoopRestart() {
  // A yoyo turns around where it is; the other loop kinds play the timeline from its start.
  if (GetLoopType() == LoopType::Yoyo) {
    ResetItems(false);
    return;
  }
  ResetItems(true);
  cursor_ = 0;
}

void TweenSequence::OnRewind() {
  ResetItems(true);
  cursor_ = 0;
}

void TweenSequence::ReleaseResources() {
  for (const auto* list : {&items_, &pending_})
    for (const auto& item : *list)
      if (item.tween) item.tween->Release();
  items_.clear();
  pending_.clear();
}

std::size_t TweenSequence::KillTarget(const Object* target, bool complete) {
  std::size_t n = 0;
  {
    // Completing a tween runs its callbacks, which may add to this sequence.
    SeekScope scope(seeking_);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const TweenPtr t = items_[i].tween;
      if (!t || !t->IsActive()) continue;
      if (t->hasTarget_ && t->target_.Get() == target) {
        t->Kill(complete);
        ++n;
      } else if (auto* seq = dynamic_cast<TweenSequence*>(t.get())) {
        n += seq->KillTarget(target, complete);
      }
    }
  }
  MergePending();
  return n;
}
