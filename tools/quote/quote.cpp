#include "tools/quote/quote.hpp"

#include <cmath>
#include <optional>

#include "ui/costing/model/calculation.hpp"
#include "ui/costing/model/forms.hpp"
#include "ui/costing/model/pricing.hpp"
#include "ui/costing/model/text.hpp"

namespace quote {

namespace {

using costing::Json;

Outcome unreadable(const std::string& why) {
  return {kUnreadable, {}, "Не вдалося прочитати вхідні дані: " + why};
}
Outcome refused(std::string_view message) {
  return {kRefused, {}, std::string(message)};
}

// The lists must be arrays when they are given; a missing list is empty.
std::optional<std::string> check_list(const Json& doc, const char* key) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null() || it->is_array()) return std::nullopt;
  return std::string("«") + key + "» має бути масивом";
}

// A machine id: absent or null keeps the calculator's default choice; 0 means
// none (post-press and slitting only); any other id must be listed.
std::optional<std::string> choose(const Json& inputs, const char* key,
                                  const costing::CostingReference& ref, bool may_be_none,
                                  std::optional<costing::MachineProfile>& slot) {
  const Json* v = costing::field(inputs, key);
  if (v == nullptr || v->is_null()) return std::nullopt;
  auto id = costing::number_of(v);
  if (!id) return std::string("«") + key + "» має бути числом";
  if (*id == 0 && may_be_none) {
    slot.reset();
    return std::nullopt;
  }
  const costing::MachineProfile* p = ref.profile(static_cast<int>(*id));
  if (p == nullptr)
    return "профіль верстата " + costing::as_is(*id) + " («" + key +
           "») відсутній у machineProfiles";
  slot = *p;
  return std::nullopt;
}

void read_include(const Json& inputs, costing::IncludeFlags& inc) {
  const Json* v = costing::field(inputs, "include");
  if (v == nullptr || !v->is_object()) return;
  inc.inks = costing::flag_field(*v, "inks").value_or(true);
  inc.die = costing::flag_field(*v, "die").value_or(true);
  inc.post_press = costing::flag_field(*v, "postPress").value_or(true);
  inc.cliche = costing::flag_field(*v, "cliche").value_or(true);
  inc.energy = costing::flag_field(*v, "energy").value_or(true);
  inc.slitting = costing::flag_field(*v, "slitting").value_or(true);
}

// A ranged value that is present must be a number inside its range: a quote
// never prices a wrapped or substituted figure. Returns the refusal naming the
// key (and the row for print stations).
std::optional<std::string> check_value(const Json& record, const costing::InputRange& range,
                                       const std::string& where) {
  const Json* v = costing::field(record, range.key);
  if (v == nullptr || v->is_null() ||
      (v->is_string() && costing::trim(v->get<std::string>()).empty()))
    return std::nullopt;
  auto number = costing::number_of(v);
  if (!number) return "Поле «" + where + "» має бути числом";
  double value = range.whole ? std::trunc(*number) : *number;
  if (auto error = costing::range_error(range, value)) return "Поле «" + where + "»: " + *error;
  return std::nullopt;
}

std::optional<std::string> check_ranges(const Json& inputs) {
  for (const auto& range : costing::input_ranges()) {
    if (range.key == "coverage") continue;
    if (auto why = check_value(inputs, range, std::string(range.key))) return why;
  }
  const Json* rows = costing::field(inputs, "inkRows");
  if (rows == nullptr || !rows->is_array()) return std::nullopt;
  for (size_t i = 0; i < rows->size(); ++i) {
    if (!(*rows)[i].is_object()) continue;
    if (auto why = check_value((*rows)[i], *costing::input_range("coverage"),
                               "inkRows[" + std::to_string(i) + "].coverage"))
      return why;
  }
  return std::nullopt;
}

Json matrix_json(const std::vector<costing::MatrixRow>& rows) {
  Json out = Json::array();
  for (const auto& r : rows)
    out.push_back({{"quantity", r.quantity},
                   {"margin", r.margin},
                   {"netCost", r.net_cost},
                   {"pricePerLabel", r.price_per_label}});
  return out;
}

}  // namespace

Outcome run(std::string_view document, bool with_matrix) {
  Json doc = Json::parse(document.begin(), document.end(), nullptr, false);
  if (doc.is_discarded()) return unreadable("це не JSON");
  if (!doc.is_object()) return unreadable("очікується об'єкт JSON");
  const Json* inputs = costing::field(doc, "inputs");
  if (inputs == nullptr || !inputs->is_object()) return unreadable("немає об'єкта «inputs»");
  for (const char* key : {"machineProfiles", "materials", "aniloxes", "raports"})
    if (auto why = check_list(doc, key)) return unreadable(*why);

  auto list = [&](const char* key) { return doc.contains(key) ? doc[key] : Json::array(); };
  auto ref = costing::CostingReference::from_json(list("machineProfiles"), list("materials"),
                                                  list("aniloxes"), list("raports"));
  ref.nbu_euro_rate = costing::number_field(doc, "nbuEuroRate");

  costing::MachineChoice machines = costing::default_machines(ref.profiles);
  std::optional<costing::MachineProfile> print = machines.print;
  if (auto why = choose(*inputs, "printMachineId", ref, false, print)) return unreadable(*why);
  machines.print = *print;
  if (auto why = choose(*inputs, "postMachineId", ref, true, machines.post_press))
    return unreadable(*why);
  if (auto why = choose(*inputs, "slitMachineId", ref, true, machines.slitting))
    return unreadable(*why);

  if (auto why = check_ranges(*inputs)) return refused(*why);

  // A quote means its zeros: a margin of 0 is 0 %, not the calculator's 30.
  costing::CalcInputs in = costing::inputs_from_snapshot(*inputs, costing::StoredZero::Kept);
  in.slitting_on = costing::flag_field(*inputs, "slittingOn").value_or(true);
  read_include(*inputs, in.include);

  // One print station per colour, as the calculator keeps them; more colours
  // than the press has units is refused as the calculator refuses it. The
  // plates are priced as many as the request names.
  const int plates = in.new_cliches;
  if (costing::set_colour_count(in, in.colors, machines.print.max_colors))
    return refused(costing::too_many_colours_message(in.colors));
  in.new_cliches = plates;

  auto outcome = costing::calculate(in, ref, machines);
  if (!outcome) {
    if (outcome.error == costing::CalcError::RepeatNotFound)
      return refused("Рапорт «" + in.repeat_id + "» відсутній у списку raports");
    return refused(outcome.message());
  }
  Json result = costing::result_json(*outcome.result);
  if (with_matrix) result["matrix"] = matrix_json(costing::price_matrix(in, ref, machines));
  return {kOk, result.dump(2) + "\n", {}};
}

}  // namespace quote
