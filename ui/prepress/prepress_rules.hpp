#pragma once
// The prepress desk's rules, pure: which orders wait, how near their
// deadline is, the stations an editor starts with, the names uploads carry,
// mockup texts and the die behind an order card.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/json.hpp"
#include "ui/core/ports.hpp"
#include "ui/orders/record.hpp"

namespace prepress {

using ui::Json;

// ---------------------------------------------------------------- the queue
enum class Deadline { none, overdue, soon, later };
// Whole days from today's midnight to the deadline's: < 0 overdue, 0 or 1
// soon, later otherwise; none without a readable `desiredShipDate`.
Deadline deadline_of(const Json& order, const ui::LocalDateTime& today);

// ---------------------------------------------------------------- stations
struct Station {
  std::string ink;
  std::string mounting;
  double coverage = 0;      // 0..100
  std::int64_t anilox = 0;  // 0 = none
};

// The editor's first stations: the order's own when it has any; else one
// per ink-like material of its list; else one empty station.
std::vector<Station> initial_stations(const Json& order);
// As saved: PascalCase entries numbered by position, texts trimmed.
Json stations_json(const std::vector<Station>& stations);
// The unique, sorted names of the materials whose category names an ink.
std::vector<std::string> ink_suggestions(const Json& materials);

// ---------------------------------------------------------------- files
// The upload form's order number: the leading "<digits>-<digits>" of the
// number (else all of it), "_", the order name; trimmed, blanks as "_".
std::string upload_order_number(std::string_view order_number, std::string_view order_name);
// The client name an upload carries: the order's, or "Без_Клієнта".
std::string upload_client_name(std::string_view client_name);

// A chosen mockup file as a mockup text: "PDF:" + Base64 for a .pdf name (any
// letter case), plain Base64 otherwise.
std::string mockup_text(const ui::PickedFile& file);
bool is_pdf_mockup(std::string_view text);

struct FullSize {
  ui::Bytes bytes;
  std::string media_type;
};
// The bytes of a mockup or drawing to open full size: a data URL by its
// header, anything else by the mockup text rule. nullopt when it cannot be
// decoded.
std::optional<FullSize> full_size(std::string_view text);

// ---------------------------------------------------------------- the die
inline constexpr const char* kDieNotFound = "Не знайдено";
// The die named on the order card ("Номер штанця: …", else the costing line
// "Висічний ніж: …" when it names a die), or kDieNotFound.
std::string die_number(std::string_view card);
// The first working die whose trimmed name equals the number or begins it,
// ignoring letter case; nullptr when none.
const Json* find_die(const Json& dies, std::string_view number);

}  // namespace prepress
