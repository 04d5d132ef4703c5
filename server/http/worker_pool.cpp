/*
 * Runs posted jobs on a fixed set of threads that share one queue under one mutex. A post wakes
 * one worker, while stopping wakes them all so that they can finish.
 */
#include "server/http/worker_pool.hpp"

namespace tevaro::http {

WorkerPool::WorkerPool(std::size_t threads, std::size_t capacity) : m_capacity(capacity) {
  for (std::size_t i = 0; i < threads; ++i) m_threads.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  stop();
}

bool WorkerPool::try_post(std::function<void()> job) {
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping || m_jobs.size() >= m_capacity) return false;
    m_jobs.push_back(std::move(job));
  }
  m_ready.notify_one();
  return true;
}

void WorkerPool::stop() {
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping && m_threads.empty()) return;
    m_stopping = true;
  }
  m_ready.notify_all();
  for (auto& t : m_threads) {
    if (t.joinable()) t.join();
  }
  m_threads.clear();
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(m_mutex);
      m_ready.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
      // The wait also ends on stopping, so an empty queue here means there is nothing left to
      // drain; jobs still queued are run first.
      if (m_jobs.empty()) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    job();
  }
}

}  // namespace tevaro::http
