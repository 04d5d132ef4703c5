#pragma once
// The register's rules that need no screen: which orders a filter keeps, the
// search over a loaded list, the stage actions an order offers and how a
// mockup answer becomes an image address.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/json.hpp"

namespace orders {

using ui::Json;

// ---------------------------------------------------------------- filters
inline constexpr const char* kFilterAll = "all";
inline constexpr const char* kFilterActive = "active";
inline constexpr const char* kFilterCompleted = "completed";

struct FilterButton {
  const char* label;
  const char* filter;  // all, active, completed or one status text
};
// The toolbar's buttons in their order.
const std::vector<FilterButton>& filter_buttons();

// Whether `filter` keeps an order whose status, as the register shows it
// (orders::status_or_new), is `status`.
bool filter_keeps(std::string_view filter, std::string_view status);

// ---------------------------------------------------------------- list
// Parses GET /api/CalculatedOrders for the register and the approvals,
// keeping of each order only the keys they read (either spelling): a plant's
// list carries materials and stations the screens never show, and 10 000
// orders parse noticeably faster without them. nullopt when the text is not
// a JSON array.
std::optional<Json> parse_order_list(std::string_view text);
// The keys of an order that parse_order_list keeps (the first letter in
// either case), and the same without the order card: the register reads
// the card of one order, when its details open.
bool is_read_key(std::string_view key);
bool is_list_key(std::string_view key);

// ---------------------------------------------------------------- search
// The lower-cased search keys of a loaded list, made once per load so a
// keystroke only scans them.
class SearchIndex {
 public:
  // Which keys are searched (either spelling of each, the lower-case first):
  // the register's number, client, order name and manager; the approvals'
  // order name, client and number.
  enum class Fields { register_list, approvals };
  explicit SearchIndex(Fields fields = Fields::register_list) : m_fields(fields) {}
  static SearchIndex for_register(const std::vector<Json>& orders);
  static SearchIndex for_approvals(const std::vector<Json>& orders);

  // The keys of the next order of the list.
  void add(const Json& order);
  void reserve(std::size_t n) { m_keys.reserve(n); }

  // Whether order `i` contains `needle_lower` (already lower-cased) in one
  // of its keys; an empty needle matches everything.
  bool matches(std::size_t i, std::string_view needle_lower) const;
  std::size_t size() const { return m_keys.size(); }

 private:
  Fields m_fields;
  std::vector<std::string> m_keys;  // fields joined by a separator no text holds
};

// ---------------------------------------------------------------- stage actions
struct StageAction {
  enum class Kind { set_status, send_to_production };
  const char* label;
  Kind kind;
  const char* status;  // set_status: the new status
};
// The stage-control buttons offered for an order in `status`, in their order.
std::vector<StageAction> stage_actions(std::string_view status);

// ---------------------------------------------------------------- mockup
// The image address of a mockup answer: imageBase64, else ImageBase64, else
// mockupBase64; a "data:" text as it is, bare Base64 as a PNG. Nothing when
// the answer holds no image.
std::optional<std::string> mockup_source(const Json& answer);

}  // namespace orders
