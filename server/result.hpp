#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tevaro {

// A value or the reason there is none. Callers test it like a pointer:
//   auto store = Store::open(path); if (!store) return report(store.error());
template <class T, class E = std::string>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_value(std::move(value)) {}
  static Result failure(E error) { return Result(std::move(error), 0); }

  explicit operator bool() const { return m_value.has_value(); }
  T& operator*() { return *m_value; }
  const T& operator*() const { return *m_value; }
  T* operator->() { return &*m_value; }
  const T* operator->() const { return &*m_value; }
  const E& error() const { return m_error; }

 private:
  Result(E error, int) : m_error(std::move(error)) {}
  std::optional<T> m_value;
  E m_error{};
};

// For operations that only succeed or fail.
struct Done {};

}  // namespace tevaro
