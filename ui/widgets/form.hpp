#pragma once
// The record being edited and the fields bound to it.
//
// FormModel holds the whole record as loaded (unknown keys survive), the
// number fields as typed (a half-typed "4," stays on screen while the
// record holds 4), the field errors and the error of a refused save. A
// binder builds a labelled control whose handlers change the model through
// its handle and ask for a render.
//
//   widgets::text_field(form, "Назва компанії", "name", widgets::FieldOptions().require())
//   widgets::number_field(form, "Швидкість (м/хв)", "speed", {0, 1000, true})
//
// Number fields are text inputs with a decimal keyboard: the browser's
// number input would drop a comma; here "7,5" reads 7.5, a text that is not
// a number or is out of range is refused at the field with its reason, and
// the record keeps its last accepted value.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/numbers.hpp"
#include "ui/core/json.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/core/node.hpp"

namespace widgets {

class FormModel {
 public:
  explicit FormModel(ui::Json record = ui::Json::object(), bool existing = false);
  FormModel(const FormModel&) = delete;
  FormModel& operator=(const FormModel&) = delete;

  ui::Json record;
  bool existing = false;
  bool saving = false;

  // A plain value typed or chosen by the user (clears the save error: the
  // user has acted on it).
  void set(const std::string& key, ui::Json value);
  // A number field's text as typed, read against its rule: accepted values
  // go to the record (integers truncated, "" for an empty field); refused
  // ones leave the record and set the field's error.
  // With keep_text the record gets the text as typed once it passes (a
  // code with its leading zeros).
  void type_number(const std::string& key, const std::string& text, const common::NumberRule& rule,
                   bool keep_text = false);
  // What a number field shows: as typed, else the record's value, else the
  // fallback.
  std::string number_text(const std::string& key, std::optional<double> fallback = {}) const;
  // The field's error, or nullptr.
  const std::string* field_error(const std::string& key) const;
  bool has_field_errors() const { return !m_errors.empty(); }
  // The first refused field's label and reason ("Швидкість: Введіть число").
  std::string first_field_error() const;

  // A refused save, shown inside the dialog until the user acts.
  const std::string& save_error() const { return m_save_error; }
  void set_save_error(std::string text) { m_save_error = std::move(text); }
  void clear_save_error() { m_save_error.clear(); }

  // Labels of the number fields (filled by the binders, for error texts).
  void remember_label(const std::string& key, const std::string& label) const;

  ui::Handle<FormModel> handle() const { return m_self; }

 private:
  std::map<std::string, std::string> m_typed;
  std::map<std::string, std::string> m_errors;
  mutable std::map<std::string, std::string> m_labels;
  std::string m_save_error;
  ui::Handle<FormModel> m_self;  // from m_life, in the constructor
  ui::Lifetime m_life;
};

struct FieldOptions {
  bool required = false;
  std::string placeholder;
  std::string type = "text";  // text fields: text, email, tel
  // Number fields: shown when the record lacks the key; written only once
  // the user types.
  std::optional<double> fallback;
  bool disabled = false;
  std::string classes;     // of the field's wrapper ("md:col-span-2")
  bool keep_text = false;  // number fields: store the accepted text as typed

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
  FieldOptions& as_typed() {
    keep_text = true;
    return *this;
  }
  FieldOptions& wide(std::string wrapper_classes) {
    classes = std::move(wrapper_classes);
    return *this;
  }
};

// The control's id for a key ("field-<key>").
std::string field_id(const std::string& key);
// A label, the control and the field's error under it.
ui::Node field(const std::string& label, const std::string& control_id, ui::Node control,
               const std::string* error = nullptr, std::string_view classes = "");
ui::Node text_field(const FormModel& form, const std::string& label, const std::string& key,
                    FieldOptions options = {});
ui::Node number_field(const FormModel& form, const std::string& label, const std::string& key,
                      const common::NumberRule& rule, FieldOptions options = {});
// A choice among (value, text); `value` is the current one.
ui::Node select_control(const std::string& id,
                        const std::vector<std::pair<std::string, std::string>>& options,
                        const std::string& value, ui::Callback<const std::string&> chosen,
                        bool required = false);
// A choice written to the record as text.
ui::Node select_field(const FormModel& form, const std::string& label, const std::string& key,
                      const std::vector<std::pair<std::string, std::string>>& options,
                      FieldOptions options_of_field = {});

inline constexpr const char* kInputClasses =
    "w-full px-3 py-2 rounded-lg border border-slate-300 dark:border-slate-600 bg-white "
    "dark:bg-slate-800 text-slate-900 dark:text-slate-100 focus:outline-none focus:ring-2 "
    "focus:ring-blue-500 disabled:opacity-60";
inline constexpr const char* kLabelClasses =
    "block text-xs font-semibold text-slate-600 dark:text-slate-300 mb-1";
// A toolbar or dialog button: its shape, and the light tone of a secondary one.
inline constexpr const char* kButtonClasses =
    "flex items-center gap-2 px-3 py-2 rounded-lg text-sm font-semibold disabled:opacity-40 "
    "disabled:cursor-not-allowed";
inline constexpr const char* kPlainButtonClasses =
    "border border-slate-200 bg-white text-slate-700 hover:bg-slate-100 dark:bg-slate-800 "
    "dark:border-slate-700 dark:text-slate-200";
// The solid tones of a main action: shades whose text keeps a contrast of
// 4.5:1 or more (amber is light enough to take dark text instead of white).
inline constexpr const char* kBlueTone = "bg-blue-600 text-white hover:bg-blue-700";
inline constexpr const char* kGreenTone = "bg-emerald-700 text-white hover:bg-emerald-800";
inline constexpr const char* kRedTone = "bg-red-600 text-white hover:bg-red-700";
inline constexpr const char* kAmberTone = "bg-amber-500 text-slate-950 hover:bg-amber-400";
inline constexpr const char* kIndigoTone = "bg-indigo-600 text-white hover:bg-indigo-700";
inline constexpr const char* kOrangeTone = "bg-orange-700 text-white hover:bg-orange-800";

}  // namespace widgets
