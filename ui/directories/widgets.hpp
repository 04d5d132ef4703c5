#pragma once
// Shared pieces of the directories' screens: the table with its sticky
// header, row actions, badges, the edit dialog and its labelled fields.

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/core/node.hpp"
#include "ui/directories/state.hpp"

namespace directories {

// A line icon on a 24 x 24 grid, stroked in the text colour.
ui::Node line_icon(std::initializer_list<const char*> paths);

// ---------------------------------------------------------------- table
struct Column {
  std::string title;
  std::string sort_key;  // empty: not sortable
};
ui::Node data_table(const Desk& desk, const std::vector<Column>& columns,
                    std::vector<ui::Node> rows);
ui::Node table_row(const Json& rec, std::vector<ui::Node> cells);
ui::Node cell(std::string text, std::string_view classes = "");
ui::Node cell(ui::Node content);
// The "Дії" cell: edit (unless not editable) and delete.
ui::Node actions_cell(const Desk& desk, const Json& rec, bool editable = true);
ui::Node badge(std::string text, std::string_view colour_classes);
// "—" for an empty text.
std::string or_dash(std::string text);
// A value with its unit, or "—" when the key is missing or empty.
std::string with_unit(const Json& rec, std::string_view key, std::string_view unit);

// A row of sub-tab buttons; `options` are (id, label).
ui::Node subtab_row(const Desk& desk,
                    const std::vector<std::pair<std::string, std::string>>& options,
                    const std::string& current);

// ---------------------------------------------------------------- dialog fields
struct FieldOptions {
  bool required = false;
  std::string placeholder;
  std::string type = "text";  // text, email, tel
  std::string step;           // number fields
  // Shown when the record lacks the key; written only once the user types.
  std::optional<double> fallback;
  bool disabled = false;

  FieldOptions& require() {
    required = true;
    return *this;
  }
  FieldOptions& hint(std::string text) {
    placeholder = std::move(text);
    return *this;
  }
  FieldOptions& as(std::string input_type) {
    type = std::move(input_type);
    return *this;
  }
  FieldOptions& shown_default(std::optional<double> value) {
    fallback = value;
    return *this;
  }
};
enum class NumberKind { integer, decimal };

ui::Node field(const std::string& label, const std::string& control_id, ui::Node control,
               std::string_view classes = "");
ui::Node text_field(const Desk& desk, const std::string& label, const std::string& key,
                    FieldOptions options = {});
ui::Node number_field(const Desk& desk, const std::string& label, const std::string& key,
                      NumberKind kind, FieldOptions options = {});
// A choice among (value, text); `value` is the current one.
ui::Node select_control(const std::string& id,
                        const std::vector<std::pair<std::string, std::string>>& options,
                        const std::string& value, std::function<void(const std::string&)> chosen,
                        bool required = false);
ui::Node select_field(const Desk& desk, const std::string& label, const std::string& key,
                      const std::vector<std::string>& values);
// The shown text of a number field: what was typed, else the record's value,
// else the fallback.
std::string number_text(const Form& form, const std::string& key, std::optional<double> fallback);
// Typed text of a number field as it is stored: integers truncated, decimals
// as typed, an empty field as the empty text.
Json stored_number(const std::string& typed, NumberKind kind);

inline constexpr const char* kInputClasses =
    "w-full px-3 py-2 rounded-lg border border-slate-300 dark:border-slate-600 bg-white "
    "dark:bg-slate-800 text-slate-900 dark:text-slate-100 focus:outline-none focus:ring-2 "
    "focus:ring-blue-500 disabled:opacity-60";
inline constexpr const char* kLabelClasses =
    "block text-xs font-semibold text-slate-600 dark:text-slate-300 mb-1";

}  // namespace directories
