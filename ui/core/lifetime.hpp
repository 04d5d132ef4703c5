#pragma once
// Callbacks that outlive their owner do nothing. An object that leaves the
// screen while a request or timer is still out must not be called back:
// hold a Lifetime as the LAST member (so it ends first) and bind callbacks
// with it. Components have the same built in (Component::handle).
//
//   m_server.get("/api/Materials", m_life.bind([this](const frame::Result& r) { ... }));

#include <memory>
#include <utility>

#include "ui/core/handle.hpp"

namespace ui {

class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  ~Lifetime() = default;

  template <class F>
  auto bind(F fn) const {
    return Bound<F>(token(), std::move(fn));
  }
  // A handle to the object this Lifetime belongs to (call it once all
  // members exist, in the constructor's body).
  template <class T>
  Handle<T> handle(T* self) const {
    return Handle<T>(self, token());
  }
  OwnerToken token() const { return m_alive; }

 private:
  std::shared_ptr<const void> m_alive = std::make_shared<char>(0);
};

}  // namespace ui
