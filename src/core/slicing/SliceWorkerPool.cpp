/*
 * Runs queued jobs on a few threads: Submit pushes under the mutex and signals, and each Run loop
 * pops from the front, so jobs start in order but may finish out of order.
 */
#include "core/slicing/SliceWorkerPool.h"

#include <algorithm>
#include <utility>

SliceWorkerPool::SliceWorkerPool(unsigned threads) {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when unknown, which gives 1 here; 8 cores give 7, clamped to
  // 2.
  wanted_ = threads ? threads : std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 2u);
}

SliceWorkerPool::~SliceWorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  // Joined with the mutex released, since a waking worker must retake it to see stopping_.
  for (std::thread& t : threads_) t.join();
}

bool SliceWorkerPool::Threaded() {
#ifdef ROLLRUN_SINGLE_THREADED
  return false;
#else
  return true;
#endif
}

std::size_t SliceWorkerPool::ThreadCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return threads_.size();
}

void SliceWorkerPool::Submit(std::function<void()> job) {
  if (!Threaded()) {
    try {
      job();
    } catch (...) {
    }
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    if (threads_.empty())
      for (unsigned i = 0; i < wanted_; ++i) threads_.emplace_back([this] { Run(); });
  }
  wake_.notify_one();
}

void SliceWorkerPool::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The predicate also catches a job queued before this thread began waiting, whose
      // notification it missed.
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // A job that throws ends alone, never the thread or the program; jobs that report back
    // (the cuts) catch their own errors so that their outcome still arrives.
    try {
      job();
    } catch (...) {
    }
  }
}
