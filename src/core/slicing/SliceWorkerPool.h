#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/// Worker threads for mesh cuts; the world owns one (`World::SlicePool`), so the program has
/// one. A job is a function over plain copied data: it must not touch scene objects, the world
/// or `Ref`s, and reports back through a queue that the main thread drains. Threads start with
/// the first job. Destroying the pool drops the jobs not started yet, lets running ones finish
/// and joins the threads. Built with ROLLRUN_SINGLE_THREADED (the web build), jobs run inline
/// inside `Submit`.
class SliceWorkerPool {
 public:
  /// `threads` 0: one less than the machine's cores, at least 1 and at most 2.
  explicit SliceWorkerPool(unsigned threads = 0);
  ~SliceWorkerPool();
  SliceWorkerPool(const SliceWorkerPool&) = delete;
  SliceWorkerPool& operator=(const SliceWorkerPool&) = delete;

  /// Queues a job (main thread). Runs it at once in single-threaded builds.
  void Submit(std::function<void()> job);
  /// True when jobs run on worker threads (false in single-threaded builds).
  static bool Threaded();
  /// Worker threads running now (0 before the first job and in single-threaded builds).
  std::size_t ThreadCount() const;

 private:
  void Run();
  unsigned wanted_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};
