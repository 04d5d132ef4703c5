/*
 * Sorts materials into choice lists and finds the dies that suit a label. Materials are filtered
 * by in_list, which works mainly on the category text, and material_options turns the accepted
 * ones into selector entries. Dies take a separate path: dies_from_json reads the records and
 * match_dies compares them with a label size. The functions share no state and keep the incoming
 * order, except that match_dies moves exact fits to the front.
 */
#include "ui/costing/manager/lists.hpp"

#include <algorithm>
#include <cmath>

#include "ui/costing/model/forms.hpp"
#include "ui/costing/model/text.hpp"

namespace costing {

namespace {

bool has_any(std::string_view text, std::initializer_list<std::string_view> parts) {
  for (auto part : parts)
    if (contains(text, part)) return true;
  return false;
}

}  // namespace

bool in_list(const Material& m, MaterialList list) {
  switch (list) {
    case MaterialList::SelfAdhesive:
      return contains_ci(m.category, "самоклейка") && !contains(m.name, "/") &&
             !contains(m.name, "\\");
    case MaterialList::Foil:
      return contains(m.category, "Фольга");
    case MaterialList::Bopp:
      // "ВОРР": the same four letters typed on a Cyrillic keyboard.
      return has_any(m.category, {"BOPP", "\u0412\u041E\u0420\u0420"});
    case MaterialList::Bopet:
      // Plain "PET" also matches inside "BOPET", so this list takes both families; "BOPP" does not
      // contain it.
      return has_any(m.category, {"BOPET", "\u0412\u041E\u0420\u0415\u0422", "PET", "ПЕТ"});
    case MaterialList::Ink:
      return has_any(m.category, {"Фарб", "Краск", "Лак"});
  }
  return false;
}

std::vector<Option> material_options(const std::vector<Material>& materials, MaterialList list) {
  std::vector<Option> out;
  for (const auto& m : materials) {
    if (!in_list(m, list)) continue;
    std::string text = m.name;
    // A missing width is shown as 0; the material is still offered.
    if (list == MaterialList::SelfAdhesive) text += " (" + as_is(m.width.value_or(0)) + " мм)";
    out.push_back({m.id, std::move(text)});
  }
  return out;
}

Die die_from_json(const Json& r) {
  Die d;
  d.id = std::string(trim(text_field(r, "id")));
  d.name = text_field(r, "name");
  // Without a readable number the size becomes 0; the record is kept, not rejected.
  d.length = number_field(r, "lengthRepeat").value_or(0);
  d.height = number_field(r, "heightFormat").value_or(0);
  d.gap_along = number_field(r, "gapRepeat").value_or(0);
  d.gap_across = number_field(r, "gapFormat").value_or(0);
  d.streams = static_cast<int>(number_field(r, "labelsAcross").value_or(0));
  d.z = static_cast<int>(number_field(r, "z").value_or(0));
  d.web_width = number_field(r, "webWidth").value_or(0);
  return d;
}

std::vector<Die> dies_from_json(const Json& list) {
  std::vector<Die> out;
  if (!list.is_array()) return out;
  for (const auto& r : list)
    if (r.is_object()) out.push_back(die_from_json(r));
  return out;
}

std::vector<DieMatch> match_dies(const std::vector<Die>& dies, double length, double height) {
  // The limit is inclusive, and both sizes must pass in the same orientation. For a 100 x 50
  // label, a 110 x 40 die fits straight (10 and 10 off) and a 55 x 90 die fits turned (5 and 10
  // off).
  auto near = [](double a, double b) { return std::fabs(a - b) <= kDieTolerance; };
  std::vector<DieMatch> out;
  for (const auto& d : dies) {
    bool straight = near(d.length, length) && near(d.height, height);
    bool turned = near(d.length, height) && near(d.height, length);
    if (!straight && !turned) continue;
    bool exact =
        (d.length == length && d.height == height) || (d.length == height && d.height == length);
    // A die that fits both ways is taken straight.
    out.push_back({d, exact, !straight});
  }
  // The stable variant matters: it keeps the order within the exact and the near group, which
  // std::partition does not promise.
  std::stable_partition(out.begin(), out.end(), [](const DieMatch& m) { return m.exact; });
  return out;
}

}  // namespace costing
