#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/store/store.hpp"

namespace tevaro::stock {

// "Напівглянець / 0.330" → {"Напівглянець", 0.33}; a name without a width
// after a slash → {name, nullopt}.
struct VariantName {
  std::string base;
  std::optional<double> width;
};
VariantName split_variant_name(std::string_view name);

// The material a receipt of `width` metres books to: the chosen one when the
// width is 0 or its own, else the variant "<base name> / <width, 3 decimals>",
// created from the chosen material's catalogue fields when it is missing.
std::int64_t receipt_target(store::Tx& tx, std::int64_t chosen, double width);

}  // namespace tevaro::stock
