#pragma once
// Callbacks that outlive their owner do nothing. A workspace that leaves
// the screen while a request or timer is still out must not be called back:
// hold a Lifetime as the LAST member and wrap callbacks with it.
//
//   m_server.get("/api/Materials", m_life.bind([this](const frame::Result& r) { ... }));

#include <memory>
#include <utility>

namespace ui {

class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  ~Lifetime() { *m_alive = false; }

  template <class F>
  auto bind(F fn) const {
    return [alive = std::weak_ptr<bool>(m_alive), fn = std::move(fn)](auto&&... args) mutable {
      auto a = alive.lock();
      if (a && *a) fn(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace ui
