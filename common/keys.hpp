#pragma once
// Key spelling of the records the client and the server exchange: answers
// say `orderNumber`, older clients send `OrderNumber`. Only the first letter
// (ASCII) differs between the two spellings.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace common {

std::string lower_first(std::string_view key);
std::string upper_first(std::string_view key);
// The other spelling: `orderNumber` <-> `OrderNumber`.
std::string flip_first(std::string_view key);

// Lower-cases the first letter of every object key, recursively, so a record
// sent as `OrderNumber` is stored as `orderNumber`. When both spellings are
// present the lower-case one wins. Callers bound the nesting first
// (nesting_depth): this recursion follows the value's depth.
nlohmann::json normalise_keys(const nlohmann::json& value);

// How deep arrays and objects nest in a JSON text (0 for a scalar), counted
// without parsing and without recursion; stops counting at `stop_above`.
// Brackets inside strings do not count.
int nesting_depth(std::string_view json_text, int stop_above);

}  // namespace common
