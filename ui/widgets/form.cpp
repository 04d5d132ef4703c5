/*
 * Keeps a form's record as JSON and builds the labelled controls that edit it. An input event goes
 * through the form's handle to set or type_number, which update the record and drop the old save
 * error; the render requested next builds the controls again from the model. Number fields also
 * keep the typed text and an error per key, so refused input stays on screen while the record
 * holds the last accepted value.
 */
#include "ui/widgets/form.hpp"

#include "ui/core/component.hpp"
#include "ui/core/format.hpp"

namespace widgets {

FormModel::FormModel(ui::Json record_in, bool existing_in)
    : record(std::move(record_in)), existing(existing_in) {
  m_self = m_life.handle(this);
}

// Leaves m_typed alone: once a number field has been typed in, number_text goes on showing that
// text whatever is set here.
void FormModel::set(const std::string& key, ui::Json value) {
  record[key] = std::move(value);
  m_save_error.clear();
}

void FormModel::type_number(const std::string& key, const std::string& text,
                            const common::NumberRule& rule, bool keep_text) {
  // Stored before the text is judged, so a refused entry is still shown as typed.
  m_typed[key] = text;
  m_save_error.clear();
  common::NumberReading r = common::read_number(text, rule);
  // Cleared input is no error; the record gets an empty string, not zero.
  if (r.status == common::NumberReading::Status::empty) {
    m_errors.erase(key);
    record[key] = "";
    return;
  }
  // The record is left as it was: after an accepted 12, a refused text still leaves 12 there. Ask
  // first_field_error before saving to learn of it.
  if (!r.ok()) {
    m_errors[key] = r.error;
    return;
  }
  m_errors.erase(key);
  // keep_text stores the accepted text as a string. Otherwise an integer rule stores a 64-bit
  // integer and other rules a double.
  if (keep_text)
    record[key] = text;
  else if (rule.integer)
    record[key] = static_cast<std::int64_t>(r.value);
  else
    record[key] = r.value;
}

std::string FormModel::number_text(const std::string& key, std::optional<double> fallback) const {
  // Typed text wins even when empty, so a cleared field stays blank instead of jumping back to the
  // fallback. It also keeps "2.50", whose last zero the number 2.5 could not give back.
  if (auto it = m_typed.find(key); it != m_typed.end()) return it->second;
  const ui::Json* v = ui::jget(record, key);
  std::string shown;
  if (v && v->is_number())
    shown = ui::js_number_text(v->get<double>());
  else if (v)
    shown = ui::jtext(record, key);
  else if (fallback)
    shown = ui::js_number_text(*fallback);
  return shown;
}

// The pointer leads into m_errors, so use it at once: the next type_number for this key may erase
// the entry.
const std::string* FormModel::field_error(const std::string& key) const {
  auto it = m_errors.find(key);
  return it == m_errors.end() ? nullptr : &it->second;
}

// Takes the first entry in the order of m_errors, which need not be the order on screen. The key
// stands in when no label was remembered.
std::string FormModel::first_field_error() const {
  if (m_errors.empty()) return {};
  const auto& [key, reason] = *m_errors.begin();
  auto label = m_labels.find(key);
  return (label == m_labels.end() ? key : label->second) + ": " + reason;
}

// const because number_field, which calls it while a view is being built, has only a const form.
void FormModel::remember_label(const std::string& key, const std::string& label) const {
  m_labels[key] = label;
}

// Key "name" gives "field-name", so two controls for one key on the same page would share an id.
std::string field_id(const std::string& key) {
  return "field-" + key;
}

ui::Node field(const std::string& label, const std::string& control_id, ui::Node control,
               const std::string* error, std::string_view classes) {
  ui::Node wrapper = ui::el("div").cls(classes).child(
      ui::el("label").attr("for", control_id).cls(kLabelClasses).text(label));
  // The control is marked before it is moved into the wrapper. Its aria-describedby names the id
  // given to the error paragraph below, so control_id has to be the control's own id.
  if (error) {
    control.attr("aria-invalid", "true")
        .attr("aria-describedby", control_id + "-error")
        .cls("border-red-500 focus:ring-red-500");
  }
  wrapper.child(std::move(control));
  if (error)
    wrapper.child(ui::el("p")
                      .id(control_id + "-error")
                      .attr("role", "alert")
                      .cls("mt-1 text-xs text-red-600 dark:text-red-400")
                      .text(*error));
  return wrapper;
}

ui::Node text_field(const FormModel& form, const std::string& label, const std::string& key,
                    FieldOptions options) {
  std::string id = field_id(key);
  ui::Node input = ui::el("input")
                       .id(id)
                       .attr("type", options.type)
                       .cls(kInputClasses)
                       .flag("required", options.required)
                       .value(ui::jtext(form.record, key))
                       .disabled(options.disabled)
                       .on_input(form.handle().bind([key](FormModel& f, const ui::Event& e) {
                         // The key is captured by value because the handler outlives this call.
                         f.set(key, e.value);
                         ui::request_render(&f);
                       }));
  if (!options.placeholder.empty()) input.attr("placeholder", options.placeholder);
  return field(label, id, std::move(input), nullptr, options.classes);
}

ui::Node number_field(const FormModel& form, const std::string& label, const std::string& key,
                      const common::NumberRule& rule, FieldOptions options) {
  // Remembered so that first_field_error can name the field by its label.
  form.remember_label(key, label);
  std::string id = field_id(key);
  // A text input, because with type "number" a browser reports an empty value for text it cannot
  // read, and type_number could not tell that from a cleared field.
  ui::Node input = ui::el("input")
                       .id(id)
                       .attr("type", "text")
                       .attr("inputmode", rule.integer ? "numeric" : "decimal")
                       .attr("autocomplete", "off")
                       .cls(kInputClasses)
                       .flag("required", options.required)
                       .disabled(options.disabled)
                       .value(form.number_text(key, options.fallback))
                       .on_input(form.handle().bind(
                           [key, rule, keep = options.keep_text](FormModel& f, const ui::Event& e) {
                             f.type_number(key, e.value, rule, keep);
                             ui::request_render(&f);
                           }));
  if (!options.placeholder.empty()) input.attr("placeholder", options.placeholder);
  return field(label, id, std::move(input), form.field_error(key), options.classes);
}

ui::Node select_control(const std::string& id,
                        const std::vector<std::pair<std::string, std::string>>& options,
                        const std::string& value, ui::Callback<const std::string&> chosen,
                        bool required) {
  ui::Node select = ui::el("select").id(id).cls(kInputClasses).flag("required", required);
  // A value that matches none of the options leaves them all unselected.
  for (const auto& [v, text] : options)
    select.child(ui::el("option").attr("value", v).selected(v == value).text(text));
  return std::move(select).value(value).on_change(
      [chosen = std::move(chosen)](const ui::Event& e) { chosen(e.value); });
}

ui::Node select_field(const FormModel& form, const std::string& label, const std::string& key,
                      const std::vector<std::pair<std::string, std::string>>& options,
                      FieldOptions field_options) {
  std::string id = field_id(key);
  // Of the field options only required and classes are used here. The chosen value is stored as a
  // string.
  return field(label, id,
               select_control(id, options, ui::jtext(form.record, key),
                              form.handle().bind([key](FormModel& f, const std::string& v) {
                                f.set(key, v);
                                ui::request_render(&f);
                              }),
                              field_options.required),
               nullptr, field_options.classes);
}

}  // namespace widgets
