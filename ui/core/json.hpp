#pragma once
// Reading records as they come from the server. Every reader takes the key
// as given, then the same key with its first letter upper-cased
// ("orderNumber", then "OrderNumber"); the lower-case spelling wins when both
// exist. A null value counts as missing.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

using Json = nlohmann::json;

// Parses without throwing; nullopt on malformed text.
std::optional<Json> parse_json(std::string_view text);

// Compact JSON text, never throwing: bytes that are not UTF-8 (a text cut
// inside a letter, a lone surrogate from the page) are written as U+FFFD.
std::string json_text(const Json& value);
// The same for a value that keeps its keys in the order written.
std::string json_text(const nlohmann::ordered_json& value);

// The value under key or Key; nullptr when absent or null (or rec is no object).
const Json* jget(const Json& rec, std::string_view key);
// Only the exact spelling (the warehouse answers read in PascalCase only).
const Json* jget_exact(const Json& rec, std::string_view key);

// Text: a string as it is; a number in JavaScript's String(n) form
// (360, 4.5, 0.30000000000000004); a bool as "true"/"false"; otherwise fallback.
std::string jtext(const Json& rec, std::string_view key, std::string_view fallback = "");
// Number: a number, or a string that reads wholly as a decimal number
// (" 12.5 " yes, "12,5" and "12abc" no); otherwise fallback.
double jnum(const Json& rec, std::string_view key, double fallback = 0.0);
// Integer: as jnum, truncated toward zero.
std::int64_t jint(const Json& rec, std::string_view key, std::int64_t fallback = 0);
// Bool: a bool, or the strings "true"/"false" (any case); otherwise fallback.
bool jbool(const Json& rec, std::string_view key, bool fallback = false);
// The array under key (or a shared empty array).
const Json& jarr(const Json& rec, std::string_view key);
// A list carried as JSON text in one string key (materialsJson, colorsJson):
// the parsed array, or an empty array when missing or malformed. An array
// stored directly (not as text) is accepted too.
Json jnested_list(const Json& rec, std::string_view key);
// True when key or Key holds a non-null value.
bool jhas(const Json& rec, std::string_view key);

// A number written as JavaScript's String(n) writes it.
std::string js_number_text(double v);
// Reads a whole text as a decimal number, a comma or a point as the mark
// (common::parse_decimal: the one reading of typed numbers).
std::optional<double> parse_number(std::string_view text);

}  // namespace ui
