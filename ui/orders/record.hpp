#pragma once
// The order as every workspace reads it. Keys are read in either spelling,
// the lower-case form first ("orderStatus", then "OrderStatus"); nested
// lists (materialsJson, colorsJson) are read leniently: missing, empty or
// broken text is an empty list, never an error. Pure: no requests, no state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/order_status.hpp"
#include "ui/core/json.hpp"

namespace orders {

using common::Stage;
using ui::Json;

// ---------------------------------------------------------------- keys

std::int64_t id(const Json& order);
std::string order_number(const Json& order);
std::string client_name(const Json& order);
std::string order_name(const Json& order);
// The stored status text; empty when the order carries none.
std::string status(const Json& order);
// As the register shows it: "Новий" for an order without a status.
std::string status_or_new(const Json& order);
std::string run_type(const Json& order);
// The register's "Менеджер замовлення": "Адміністратор" when empty.
std::string manager_or_default(const Json& order);
// "—" when empty.
std::string mounting_numbers_or_dash(const Json& order);

bool is_prepress_approved(const Json& order);
bool is_tech_approved(const Json& order);
bool is_fin_approved(const Json& order);
bool is_supply_approved(const Json& order);

// Planning's reading of machine, queue positions and estimates: a lower-case
// key that is present wins even when it holds null; only an absent one lets
// the PascalCase key through. Missing or empty: nullopt (machine, position),
// 0 (estimate).
std::optional<std::string> print_machine(const Json& order);
std::optional<std::int64_t> queue_index(const Json& order, Stage stage);
std::int64_t estimate_minutes(const Json& order, Stage stage);
// The stage's start time, empty when not started.
std::string start_time(const Json& order, Stage stage);

// "…/1": the lamination order of a split, kept out of the prepress,
// technologist and finance queues.
bool is_lamination_first_part(const Json& order);

// ---------------------------------------------------------------- nested lists

struct MaterialEntry {
  std::int64_t material_id = 0;  // 0 for the nominal calculation ink
  std::string material_name;
  double calculated_quantity = 0;       // m² for sheets, kg for films, inks and glue
  std::optional<double> linear_meters;  // set only for web materials
  std::string unit;
  std::string substituted_material_name;
  std::optional<double> substituted_calculated_quantity;
  bool is_web() const { return linear_meters.has_value(); }
};

struct PrintStation {
  std::int64_t station_number = 1;
  std::string ink_name;
  std::int64_t anilox_id = 0;  // 0 = none
  std::string protocol_number;
  std::optional<double> coverage_percent;  // set once prepress or production edited it
};

std::vector<MaterialEntry> materials(const Json& order);
std::vector<PrintStation> stations(const Json& order);
// One entry as written back (the upper-case keys the editors write).
Json to_json(const PrintStation& station);

// ---------------------------------------------------------------- statuses

enum class BadgeColour { grey, sky, indigo, amber, blue, green, teal, slate, red, purple };

struct Badge {
  BadgeColour colour = BadgeColour::grey;
  bool pulsing = false;
};

// The register's badge of a status; unknown values are grey.
Badge status_badge(std::string_view status);
// Run-type badges: blue for "Новий", amber for "З виправленням", purple otherwise.
BadgeColour run_type_badge(std::string_view run_type);
// Tailwind classes of a badge colour (background and text, light and dark).
std::string_view badge_classes(BadgeColour colour);

// The status groups the workspaces filter by.
bool is_register_active(std::string_view status);
bool is_register_completed(std::string_view status);
bool in_prepress_queue(const Json& order);
enum class ApprovalRole { tech, fin };
bool in_approval_queue(const Json& order, ApprovalRole role);
bool is_ready_for_plan(const Json& order, Stage stage);
bool is_in_queue(const Json& order, Stage stage);
bool is_in_progress(std::string_view status);

}  // namespace orders
