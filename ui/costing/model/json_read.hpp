#pragma once
// Reading server records: keys in lowerCamelCase, also accepted with an upper-case
// first letter; numbers may come as numbers or as numeric texts.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace costing {

using Json = nlohmann::json;

// The value under `key` or its capitalised twin; nullptr when neither is there.
const Json* field(const Json& record, std::string_view key);

// A number, or a text holding one ("12.5", " 3 "); nullopt when missing,
// null, empty or not numeric.
std::optional<double> number_of(const Json* value);
std::optional<double> number_field(const Json& record, std::string_view key);

// Text as is; numbers written in their shortest form (ids 12 -> "12").
std::string text_field(const Json& record, std::string_view key);

// true/false, also 1/0 and the texts "true"/"false".
std::optional<bool> flag_field(const Json& record, std::string_view key);

}  // namespace costing
