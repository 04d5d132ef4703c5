/*
 * Keeps three tables of named listeners and runs one table per order event. Registration and the
 * copying of a table share a mutex, but the listeners themselves run with it released. The first
 * refusal ends the run and goes back to the caller.
 */
#include "server/orders/hooks.hpp"

namespace tevaro::orders {

void Hooks::on_materials_set(const std::string& name, Listener listener) {
  std::lock_guard lock(m_mutex);
  m_materials_set[name] = std::move(listener);
}

void Hooks::on_reservations_released(const std::string& name, Listener listener) {
  std::lock_guard lock(m_mutex);
  m_released[name] = std::move(listener);
}

void Hooks::on_print_finished(const std::string& name, Listener listener) {
  std::lock_guard lock(m_mutex);
  m_print_finished[name] = std::move(listener);
}

std::optional<std::string> Hooks::run(const Table& table, store::Tx& tx,
                                      const OrderEvent& e) const {
  std::vector<Listener> listeners;
  {
    // Copied so a listener may register another without deadlocking.
    std::lock_guard lock(m_mutex);
    // The map is ordered by key, so listeners run in name order and not in the order they were
    // registered.
    for (const auto& [name, l] : table) listeners.push_back(l);
  }
  for (const auto& l : listeners) {
    // Calling an empty std::function would throw, so a name registered with one is passed over.
    if (!l) continue;
    if (auto refusal = l(tx, e)) return refusal;
  }
  return std::nullopt;
}

std::optional<std::string> Hooks::materials_set(store::Tx& tx, const OrderEvent& e) const {
  return run(m_materials_set, tx, e);
}
std::optional<std::string> Hooks::reservations_released(store::Tx& tx, const OrderEvent& e) const {
  return run(m_released, tx, e);
}
std::optional<std::string> Hooks::print_finished(store::Tx& tx, const OrderEvent& e) const {
  return run(m_print_finished, tx, e);
}

}  // namespace tevaro::orders
