#pragma once
// Rolls: physical rolls (or lots) of a material, each with a barcode the
// server assigns.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/clock.hpp"
#include "server/http/message.hpp"
#include "server/store/store.hpp"

namespace tevaro::wms {

inline constexpr const char* kInStock = "На складі";
inline constexpr const char* kInProduction = "У виробництві";
inline constexpr const char* kWrittenOff = "Списано";

// "ROLL-" and ten upper-case hexadecimal digits from the system's random source.
std::string new_roll_barcode();

// The roll with this barcode in the warehouse's PascalCase form.
std::optional<nlohmann::json> roll_by_barcode(store::Connection& db, const std::string& barcode);

// What the stock ledger asks of the rolls of a receipt when the receipt is
// deleted or moved to another material: rolls still untouched go with it, and
// a receipt whose rolls production has already used is refused (409).
void release_invoice_rolls(store::Tx& tx, std::int64_t invoice_id);
void retarget_invoice_rolls(store::Tx& tx, std::int64_t invoice_id, std::int64_t material_id);
// Removes the rolls of a material being deleted; refused (409) while any
// still holds material.
void remove_material_rolls(store::Tx& tx, std::int64_t material_id);

// Takes `quantity` (in the roll's unit) from a roll: "Списано" at 0, else back
// "На складі". Refuses (409, thrown as stock::Refusal) an unknown barcode, a
// roll that is written off, or more than it holds. Answers the roll's material.
std::int64_t take_from_roll(store::Tx& tx, const std::string& barcode, double quantity);

http::Response list_rolls(store::Store& store, http::Request& request);
http::Response create_rolls(store::Store& store, Clock& clock, http::Request& request);
http::Response delete_roll(store::Store& store, http::Request& request);
// Puts a roll on a location (RackId; null takes it off); a written-off roll is refused.
http::Response place_roll(store::Store& store, http::Request& request);
http::Response roll_info(store::Store& store, http::Request& request);

}  // namespace tevaro::wms
