#pragma once
// Purchase requests: what an order lacks of a material, raised by the server
// when the order's reservation needs more than the free stock, moved through
// its statuses by the buyer, covered from stock or by a substitute.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/store.hpp"

namespace tevaro::procurement {

using nlohmann::json;

namespace status {
inline constexpr std::string_view kNew = "Нова";
inline constexpr std::string_view kOrdered = "Замовлено";
inline constexpr std::string_view kInWork = "В роботі";
inline constexpr std::string_view kReceived = "Отримано";
inline constexpr std::string_view kSubstituted = "Виконано (Заміна)";
// Set by the server when the order stops holding its reservation.
inline constexpr std::string_view kCancelled = "Скасовано";
}  // namespace status

// The statuses a buyer may set.
bool is_buyer_status(std::string_view text);
// Open requests still wait for material; the others are closed.
bool is_open_status(std::string_view text);

// Quantities below this are no shortage (rounding of the lists).
inline constexpr double kShortageEps = 1e-6;

struct Request {
  std::int64_t id = 0;
  std::string created_at;
  std::int64_t order_id = 0;
  std::string order_number, order_name, client_name;
  std::int64_t material_id = 0;
  std::string material_name;
  double required = 0;
  std::string unit;
  std::string status;
  std::string notes;
};

// The request as the procurement workspace reads it (PascalCase).
json answer(const Request& r);

std::optional<Request> find_request(store::Connection& db, std::int64_t id);
// Every request, newest first.
std::vector<Request> all_requests(store::Connection& db);
// Open requests, oldest first: the order in which stock covers them.
std::vector<Request> open_requests(store::Connection& db);
std::vector<Request> open_requests_of_order(store::Connection& db, std::int64_t order_id);
std::optional<Request> open_request_for(store::Connection& db, std::int64_t order_id,
                                        std::int64_t material_id);

// The order a request is raised for.
struct OrderInfo {
  std::int64_t id = 0;
  std::string number, name, client;
};
OrderInfo order_info(std::int64_t id, const json& order);

// Raises a request "Нова" for `quantity` of a material, or, when the order
// already has an open one for it, brings that one up to date instead.
// Answers true when a new request was made.
bool raise(store::Tx& tx, const OrderInfo& order, std::int64_t material_id, double quantity,
           const std::string& when);
// A raise that never touches an open request (the deficit scan).
void raise_new(store::Tx& tx, const OrderInfo& order, std::int64_t material_id, double quantity,
               const std::string& when);
void set_status(store::Tx& tx, std::int64_t id, std::string_view status, const std::string& when);
// Closes a request with a status and a note appended to its notes.
void close(store::Tx& tx, const Request& r, std::string_view status, const std::string& note,
           const std::string& when);

}  // namespace tevaro::procurement
