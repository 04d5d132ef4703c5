/*
 * Works out die sizes and the texts made from them, without touching the screen or the server.
 * calculate_dies() turns the typed label size and the known repeats into variants, and
 * calculated_die_name() names the chosen one. For a stored die, the other functions produce the
 * description, the drawing's data URL and the values for the fields of an order sheet. Nothing is
 * kept between calls, so results depend on the arguments alone. Input that cannot be used gives a
 * dash, a default or an empty result rather than an error.
 */
#include "ui/directories/dies_rules.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "ui/core/encoding.hpp"
#include "ui/core/format.hpp"
#include "ui/core/text.hpp"

namespace directories {

namespace {

constexpr const char* kDash = "—";

// Accepts a number stored as a JSON number or as text; a missing key or another type gives
// nullopt.
std::optional<double> number_of(const Json& rec, std::string_view key) {
  const Json* v = ui::jget(rec, key);
  if (!v) return std::nullopt;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) return ui::parse_number(v->get<std::string>());
  return std::nullopt;
}

// A description value: missing, empty or zero reads "—".
std::string shown(const Json& die, std::string_view key) {
  std::string text = ui::jtext(die, key);
  if (text.empty()) return kDash;
  // Catches zero in its other spellings too: "0.00" is not empty, but it parses to 0. Text that is
  // not a number passes through.
  if (auto n = number_of(die, key); n && *n == 0) return kDash;
  return text;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool any_of(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](auto p) { return contains(text, p); });
}

// Whole-name match, for short names such as "z" or "b" that would turn up inside many longer ones;
// any_of() searches for parts.
bool one_of(std::string_view text, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), text) != names.end();
}

// An unlisted word is returned untranslated.
std::string german_shape(const std::string& shape) {
  if (shape == "прямокутник") return "Rechteck";
  if (shape == "коло") return "Kreis";
  if (shape == "овал") return "Oval";
  if (shape == "лінія") return "Linie";
  if (shape == "спеціальна") return "Sonderform";
  return shape;
}

}  // namespace

// A width of 0 still gets the allowance added here; die_description() filters zero out beforehand.
std::string metallised_width(const Json& die) {
  auto width = number_of(die, "webWidth");
  if (!width || !std::isfinite(*width)) return kDash;
  return ui::js_number_text(*width + kMetallisationMm);
}

std::string die_description(const Json& die) {
  auto width = number_of(die, "webWidth");
  std::string metallised =
      width && *width != 0 && std::isfinite(*width) ? metallised_width(die) : kDash;
  const std::string lines[] = {
      "Ніж/Штанець: " + shown(die, "name"),
      std::string(50, '-'),
      "• Параметр Z: " + shown(die, "z"),
      "• Довжина по рапорту: " + shown(die, "lengthRepeat") + " мм",
      "• Висота по формату: " + shown(die, "heightFormat") + " мм",
      "• Етикеток по рапорту: " + shown(die, "labelsAround") + " шт.",
      "• Кількість струмків: " + shown(die, "labelsAcross") + " шт.",
      "• Зазор по рапорту: " + shown(die, "gapRepeat") + " мм",
      "• Зазор по формату: " + shown(die, "gapFormat") + " мм",
      "• Формат матеріалу БЕЗ металізації: " + shown(die, "webWidth") + " мм",
      "• Формат матеріалу З МЕТАЛІЗАЦІЄЮ: " + metallised + " мм",
      "• Примітка / Замовлення: " + shown(die, "orderName"),
  };
  std::string out;
  for (const auto& line : lines) {
    // The break goes before each line but the first, so the text does not end in one.
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

// Text that is already a data URL is returned unchanged. Otherwise the opening characters decide
// between PDF and, for everything else, PNG.
std::string drawing_data_url(std::string_view drawing) {
  if (drawing.rfind("data:", 0) == 0) return std::string(drawing);
  if (drawing.rfind("JVBERi", 0) == 0) return "data:application/pdf;base64," + std::string(drawing);
  return "data:image/png;base64," + std::string(drawing);
}

bool is_pdf_url(std::string_view data_url) {
  return data_url.rfind("data:application/pdf", 0) == 0;
}

// ---------------------------------------------------------------- calculator

Calculation calculate_dies(const CalculatorInput& input, const std::vector<Json>& repeats) {
  Calculation c;
  auto length = ui::parse_number(input.length);
  auto height = ui::parse_number(input.height);
  auto lanes = ui::parse_number(input.lanes);
  auto gap = ui::parse_number(input.side_gap);
  // A lane count that is not a positive number means one lane, as a blank does.
  c.lanes =
      lanes && std::isfinite(*lanes) && *lanes >= 1 ? static_cast<int>(std::trunc(*lanes)) : 1;
  // Without a usable number the lanes are taken to touch: gap 0.
  c.side_gap = gap && std::isfinite(*gap) ? *gap : 0;
  // Returns with valid still unset but lanes and side gap filled in. Written as !(x > 0), the test
  // also rejects NaN.
  if (!length || !height || !(*length > 0) || !(*height > 0) || !std::isfinite(*length) ||
      !std::isfinite(*height) || repeats.empty())
    return c;
  // Valid means that the sizes are usable; the variant list can still be empty.
  c.valid = true;
  c.length = *length;
  // Gaps count only between lanes, hence one is subtracted. For height 80, gap 3 and 4 lanes: 83 *
  // 4 - 3 + 15 = 344, which is rounded to 345.
  c.height = *height;
  // To a multiple of 5 mm, halves up; 15 mm of margin for the cut edges.
  c.width = std::floor(((c.height + c.side_gap) * c.lanes - c.side_gap + 15) / 5 + 0.5) * 5;
  for (const Json& r : repeats) {
    double repeat = ui::jnum(r, "repeatLength", 0);
    std::int64_t z = ui::jint(r, "z", 0);
    // Tries 1 to 30 labels around. With a repeat of 298.45 and length 46, 5 labels leave 13.69 and
    // 6 leave 3.74, so both are kept; 4 leave 28.61 and 7 do not fit.
    for (int n = 1; n <= 30; ++n) {
      double g = repeat / n - c.length;
      // Both limits are included and tested before rounding, so 1.996 is rejected although it
      // would be shown as 2.
      if (g >= 2 && g <= 15)
        c.variants.push_back({z, repeat, n, ui::round_half_away(g, 2), c.width});
    }
  }
  // Stable, so variants of one repeat stay in order of rising label count.
  std::stable_sort(c.variants.begin(), c.variants.end(),
                   [](const DieVariant& a, const DieVariant& b) { return a.z < b.z; });
  return c;
}

std::string calculated_die_name(std::int64_t z, double length, double height,
                                std::string_view note) {
  std::string name =
      "z" + std::to_string(z) + " " + ui::js_number_text(length) + "x" + ui::js_number_text(height);
  if (!note.empty()) name += " " + std::string(note);
  return name;
}

// ---------------------------------------------------------------- order sheet

std::string circumference_text(double z) {
  // Z 94 gives "298.450", trimmed to "298.45"; Z 40 gives "127.000", trimmed to "127". The test
  // for a point protects the zeros of a whole number.
  std::string text = ui::fmt_fixed(z * 3.175, 3);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

std::optional<std::string> order_field_value(std::string_view field_name, const OrderValues& v) {
  // The rules run from top to bottom and the first match wins, so their order matters. Names are
  // compared in lower case.
  const std::string name = ui::lower(field_name);
  const Json& d = v.die;
  auto text = [&](const char* key) { return ui::jtext(d, key); };
  if (one_of(name, {"date"}) || any_of(name, {"дата", "datum"})) return v.date;
  if (one_of(name, {"labels_total"}) || any_of(name, {"всього етикеток", "nutzenanzahl"})) {
    // Total labels on the die: 6 around and 4 across give "24".
    return ui::js_number_text(
        static_cast<double>(ui::jint(d, "labelsAround", 0) * ui::jint(d, "labelsAcross", 0)));
  }
  // Computed from Z, not read from the die.
  if (one_of(name, {"u"}) || any_of(name, {"разгортка", "рапорт", "umfang"}))
    return circumference_text(ui::jnum(d, "z", 0));
  if (one_of(name, {"z"}) || any_of(name, {"zahnezahl"})) return text("z");
  if (one_of(name, {"length", "l"}) || any_of(name, {"довжина"})) return text("lengthRepeat");
  if (one_of(name, {"width", "height", "b", "d"}) || any_of(name, {"висота", "ширина етикетки"}))
    return text("heightFormat");
  if (one_of(name, {"around", "labelsaround"}) || any_of(name, {"ширині", "quer"}))
    return text("labelsAround");
  if (one_of(name, {"across", "labelsacross"}) || any_of(name, {"довжиною", "rund"}))
    return text("labelsAcross");
  if (one_of(name, {"gap_w", "gapformat", "a1"}) || any_of(name, {"зазор по ширині"}))
    return text("gapFormat");
  if (one_of(name, {"gap_l", "gaprepeat", "a2"}) || any_of(name, {"зазор за довжиною"}))
    return text("gapRepeat");
  if (one_of(name, {"web", "q"}) || any_of(name, {"ширина пластини", "blechbreite"}) ||
      (contains(name, "матеріал") && !contains(name, "опис") && !contains(name, "material")))
    return text("webWidth");
  if (one_of(name, {"order_name"}) || any_of(name, {"клієнт", "найменування", "bestellnummer"}))
    return text("orderName");
  if (one_of(name, {"name"}) || any_of(name, {"назва", "text auf stanze"})) return v.final_name;
  if (one_of(name, {"material_cut"}) || any_of(name, {"під порізку", "ausführung"})) {
    // The German field gets a German phrase, the others the chosen word itself. "плівка" becomes
    // the film wording, any other material the paper one.
    if (!contains(name, "ausführung")) return v.cut_material;
    return contains(v.cut_material, "плівка") ? "Supercut für Folie" : "Standard für Papier";
  }
  if (one_of(name, {"label_shape"}) || any_of(name, {"форма етикеток", "nutzenform"}))
    return contains(name, "nutzenform") ? german_shape(v.label_shape) : v.label_shape;
  // "trägermaterial" also contains "material"; the exclusion lets it through to the backing rule
  // below.
  if (one_of(name, {"label_material"}) || any_of(name, {"опис матеріалу"}) ||
      (contains(name, "material") && !any_of(name, {"träger", "ausführung", "cut"})))
    return v.material;
  if (one_of(name, {"backing"}) || any_of(name, {"підкладка", "trägermaterial"})) return v.backing;
  if (any_of(name, {"коментар", "kommentar", "kontaktperson"}) || one_of(name, {"comments"}))
    return v.comments;
  if (one_of(name, {"delivery"}) || any_of(name, {"доставк", "versand"})) return v.delivery;
  // From here on the answers are fixed texts that do not depend on the order.
  if (contains(name, "anwendung")) return "Anstanzen";
  if (contains(name, "застосування")) return "насічка";
  if (contains(name, "mehrstufig")) return "Nein";
  if (contains(name, "багаторізцева")) return "Ні";
  if (contains(name, "anzahl der bleche")) return "1";
  if (any_of(name, {"spaltmaß", "spaltmass", "зазор (стандарт"})) return "0,48";
  if (contains(name, "maschinentyp")) return "Omet iFlex370 2021";
  if (contains(name, "maschinenart")) return "rotativ";
  if (any_of(name, {"veredelung", "beschichtung"})) return "Standard";
  // No rule applies; confirm_order() then leaves the field out.
  return std::nullopt;
}

std::string order_file_name(std::string_view final_name) {
  std::string out;
  // Decoded first, so a Cyrillic letter becomes one "_" and not one per byte. "z94 21x70 PG"
  // becomes "z94_21x70_PG.pdf".
  for (char32_t c : ui::utf8_decode(final_name)) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '_' || c == '-';
    if (keep)
      out += static_cast<char>(c);
    else
      out += c > 0xFFFF ? "__" : "_";  // one "_" per UTF-16 unit, as a browser counts them
  }
  return out + ".pdf";
}

std::string short_date(const ui::LocalDateTime& now) {
  return ui::fmt_date_dmy(now.year, now.month, now.day);
}

}  // namespace directories
