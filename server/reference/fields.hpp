#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tevaro::reference {

// What a key of a reference record may hold. Numbers may arrive as numeric
// text (the directory forms send what was typed); they are checked, not
// converted, so the record is stored as sent.
enum class Kind {
  Text,            // a string (a number is taken as written)
  Number,          // a number or numeric text, decimal point or comma
  Integer,         // a whole number or digits
  Flag,            // true or false
  RecordId,        // an integer id or null: a reference to another record
  PositiveInteger  // a whole number above zero, or its digits (a count of teeth)
};

struct Field {
  const char* key;
  Kind kind;
  bool required = false;
  // The refusal for a missing (required) or ill-typed value.
  const char* message;
};

// The first refusal text for the record, or nullopt when every field holds
// what it may. An optional field may be missing, null or the empty text.
std::optional<std::string> check_fields(const nlohmann::json& record,
                                        const std::vector<Field>& fields);

// The value as a number when it is one or numeric text.
std::optional<double> number_value(const nlohmann::json& value);
// The value as a whole number when it is one or digits.
std::optional<std::int64_t> integer_value(const nlohmann::json& value);
// Missing, null, or text with nothing but blanks.
bool is_blank(const nlohmann::json* value);

}  // namespace tevaro::reference
