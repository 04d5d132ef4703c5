#pragma once
// Callbacks that cannot outlive what they change.
//
// A component is called back later from many places: handlers its view
// builds, answers of requests, timers. Each of those holds a weak reference
// to its owner and does nothing once the owner is gone.
//
//   class Aniloxes : public ui::Component {
//     ui::Handle<Aniloxes> m_self = handle(this);   // made once, non-const
//     ui::Node view() const override {
//       return ui::el("button").on_click(m_self.bind([](Aniloxes& a) { a.save(); }));
//     }
//     void load() {
//       m_server.get("/api/Aniloxes", m_self.bind([](Aniloxes& a, const frame::Result& r) {...}));
//     }
//   };
//
// ui::Bound is such a callback; ui::Callback<Args...> is its type-erased
// form, and it converts only from a Bound (or nullptr), so an API that takes
// a Callback refuses a bare lambda at compile time.

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace ui {

// The liveness of an owner: expired once the owner is destroyed.
using OwnerToken = std::weak_ptr<const void>;

template <class F>
class Bound {
 public:
  Bound(OwnerToken owner, F fn) : m_owner(std::move(owner)), m_fn(std::move(fn)) {}

  template <class... A>
  requires std::invocable<F&, A...>
  void operator()(A&&... args) {
    if (auto alive = m_owner.lock()) m_fn(std::forward<A>(args)...);
  }
  template <class... A>
  requires std::invocable<const F&, A...>
  void operator()(A&&... args) const {
    if (auto alive = m_owner.lock()) m_fn(std::forward<A>(args)...);
  }

  const OwnerToken& owner() const { return m_owner; }
  bool owner_alive() const { return !m_owner.expired(); }

 private:
  OwnerToken m_owner;
  F m_fn;
};

// A callback tied to the owner of `token` (for adapters that wrap a callback
// they were given: bind the wrapper to the same owner).
template <class F>
Bound<F> bind_to(OwnerToken token, F fn) {
  return Bound<F>(std::move(token), std::move(fn));
}

// A bound callback with its type erased; empty when made from nullptr.
template <class... Args>
class Callback {
 public:
  Callback() = default;
  Callback(std::nullptr_t) {}
  template <class F>
  requires std::invocable < Bound<F>
  &, Args... > Callback(Bound<F> fn) : m_owner(fn.owner()), m_fn(std::move(fn)) {}

  void operator()(Args... args) const {
    if (m_fn) m_fn(std::forward<Args>(args)...);
  }
  explicit operator bool() const { return static_cast<bool>(m_fn); }
  const OwnerToken& owner() const { return m_owner; }

 private:
  OwnerToken m_owner;
  std::function<void(Args...)> m_fn;
};

// A weak, non-const reference to an object that owns an OwnerToken's source
// (a Component, or anything holding a ui::Lifetime). Copies are cheap; a
// handle to a destroyed object does nothing.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* target, OwnerToken owner) : m_target(target), m_owner(std::move(owner)) {}

  // The object, or nullptr once it is gone.
  T* get() const { return m_owner.expired() ? nullptr : m_target; }
  explicit operator bool() const { return get() != nullptr; }
  const OwnerToken& owner() const { return m_owner; }

  // Runs fn(object) now if the object lives.
  template <class F>
  void with(F&& fn) const {
    if (T* t = get()) std::forward<F>(fn)(*t);
  }

  // A callback that runs fn(object, args...) while the object lives.
  template <class F>
  auto bind(F fn) const {
    auto call = [ target = m_target, fn = std::move(fn) ](
        auto&&... args) mutable requires std::invocable<F&, T&, decltype(args)...> {
      fn(*target, std::forward<decltype(args)>(args)...);
    };
    return ui::Bound<decltype(call)>(m_owner, std::move(call));
  }

 private:
  T* m_target = nullptr;
  OwnerToken m_owner;
};

}  // namespace ui
