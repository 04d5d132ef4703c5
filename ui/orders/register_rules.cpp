/*
 * Holds the register's rules that need no screen: which keys are read from an order, which
 * statuses a filter keeps, what a search looks at, which actions a status allows and how a mockup
 * answer becomes an image source. The free functions work from their arguments alone. SearchIndex
 * keeps one lower-case text per order in the order of the add calls, so the number given to
 * matches is the order's position in the list it was built from.
 */
#include "ui/orders/register_rules.hpp"

#include <initializer_list>

#include "ui/core/text.hpp"
#include "ui/orders/order_list.hpp"
#include "ui/orders/record.hpp"

namespace orders {

namespace {

// Unit separator: no typed name or number holds it, so a search text never
// matches across two fields.
constexpr char kFieldSeparator = '\x1f';

// Number "12-3" and client "ТОВ Агро" become "12-3", separator, "тов агро", separator. The search
// text has to be lowered in the same way to match.
std::string joined_lower(const Json& order, std::initializer_list<std::string_view> keys) {
  std::string joined;
  for (std::string_view key : keys) {
    joined += ui::lower(ui::jtext(order, key));
    joined += kFieldSeparator;
  }
  return joined;
}

}  // namespace

// Accepts a listed key with its first letter in either case and the rest exact: "orderNumber" and
// "OrderNumber" pass, "ordernumber" does not.
bool is_read_key(std::string_view key) {
  static constexpr std::string_view kKeys[] = {"id",
                                               "orderNumber",
                                               "orderDate",
                                               "clientName",
                                               "orderName",
                                               "runType",
                                               "mountingNumbers",
                                               "quantity",
                                               "finalPrice",
                                               "orderStatus",
                                               "manager",
                                               "estimatedPrintMeters",
                                               "printMachine",
                                               "orderDetailsText",
                                               "desiredShipDate",
                                               "isPrepressApproved",
                                               "isTechApproved",
                                               "isFinApproved"};
  if (key.empty()) return false;
  for (std::string_view k : kKeys) {
    if (k.size() != key.size() || k.substr(1) != key.substr(1)) continue;
    char first = key[0];
    // Turns 'o' into 'O' by plain arithmetic, which holds only while the listed keys start with a
    // lower-case ASCII letter.
    if (first == k[0] || first == static_cast<char>(k[0] - 'a' + 'A')) return true;
  }
  return false;
}

// Both spellings of the card's key are ruled out, because is_read_key accepts both. Rows stay
// small this way, and the card is read when an order is opened.
bool is_list_key(std::string_view key) {
  return key != "orderDetailsText" && key != "OrderDetailsText" && is_read_key(key);
}

// Unlike the register's own load, this keeps the order card's text. Unreadable text gives nullopt,
// not an empty list.
std::optional<Json> parse_order_list(std::string_view text) {
  auto orders = read_order_list(text, &is_read_key);
  if (!orders) return std::nullopt;
  Json list = Json::array();
  // The JSON type has no reserve of its own, so the array inside it is reached directly.
  list.get_ref<Json::array_t&>().reserve(orders->size());
  for (ListedOrder& o : *orders) list.push_back(std::move(o.keys));
  return list;
}

const std::vector<FilterButton>& filter_buttons() {
  // Built once and kept, so the returned reference stays valid. A value is either one of the group
  // constants or the exact status to keep.
  static const std::vector<FilterButton> buttons = {
      {"Всі замовлення", kFilterAll},
      {"У виробництві / Активні", kFilterActive},
      {"Нові", "Новий"},
      {"План друку", "План друку"},
      {"В друці", "В друці"},
      {"Виконані / Архів", kFilterCompleted},
  };
  return buttons;
}

// The group filters are tested first; any other filter has to equal the status in full.
bool filter_keeps(std::string_view filter, std::string_view status) {
  if (filter == kFilterAll) return true;
  if (filter == kFilterActive) return is_register_active(status);
  if (filter == kFilterCompleted) return is_register_completed(status);
  return status == filter;
}

SearchIndex SearchIndex::for_register(const std::vector<Json>& orders) {
  SearchIndex index(Fields::register_list);
  index.reserve(orders.size());
  for (const Json& o : orders) index.add(o);
  return index;
}

SearchIndex SearchIndex::for_approvals(const std::vector<Json>& orders) {
  SearchIndex index(Fields::approvals);
  index.reserve(orders.size());
  for (const Json& o : orders) index.add(o);
  return index;
}

// The manager is searched in the register but not among the approvals.
void SearchIndex::add(const Json& order) {
  if (m_fields == Fields::register_list)
    m_keys.push_back(joined_lower(order, {"orderNumber", "clientName", "orderName", "manager"}));
  else
    m_keys.push_back(joined_lower(order, {"orderName", "clientName", "orderNumber"}));
}

bool SearchIndex::matches(std::size_t i, std::string_view needle_lower) const {
  // An empty search keeps every row, even before the range check.
  if (needle_lower.empty()) return true;
  if (i >= m_keys.size()) return false;
  return ui::contains(m_keys[i], needle_lower);
}

std::vector<StageAction> stage_actions(std::string_view status) {
  using K = StageAction::Kind;
  std::vector<StageAction> actions;
  if (status == "Новий") actions.push_back({"Затвердити замовлення", K::set_status, "Затверджено"});
  if (status == "Затверджено")
    actions.push_back({"Відправити у план друку", K::send_to_production, ""});
  // "Готово" too: an order the shop floor has finished must be completable,
  // or its road ends there.
  if (status == "План друку" || status == "В друці" || status == "Готово")
    actions.push_back({"Позначити як Виконаний", K::set_status, "Виконаний"});
  // Rejecting is offered last for every status, unknown ones included, so the list is never empty.
  actions.push_back({"Відхилити замовлення", K::set_status, "Відхилено"});
  return actions;
}

std::optional<std::string> mockup_source(const Json& answer) {
  // imageBase64 is preferred; a key that is missing, not text or empty passes the turn to
  // mockupBase64.
  for (std::string_view key : {"imageBase64", "mockupBase64"}) {
    const Json* v = ui::jget(answer, key);
    if (!v || !v->is_string()) continue;
    const std::string& text = v->get_ref<const std::string&>();
    if (text.empty()) continue;
    // Tests the start of the text only. Text that already begins with "data:" is returned as it
    // is, and anything else is taken as the base64 of a PNG and gets the prefix.
    if (text.rfind("data:", 0) == 0) return text;
    return "data:image/png;base64," + text;
  }
  return std::nullopt;
}

}  // namespace orders
