#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tevaro::http {

// A few threads with a bounded queue. Database work runs here, never on the
// I/O threads; when the queue is full the caller answers 503 at once instead
// of letting requests pile up.
class WorkerPool {
 public:
  WorkerPool(std::size_t threads, std::size_t capacity);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // false when the queue is full or the pool is stopping.
  [[nodiscard]] bool try_post(std::function<void()> job);
  // Runs every job already queued, then joins the threads.
  void stop();

 private:
  void run();

  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::function<void()>> m_jobs;
  std::vector<std::thread> m_threads;
  std::size_t m_capacity;
  bool m_stopping = false;
};

}  // namespace tevaro::http
