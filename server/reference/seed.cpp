/*
 * Fills a database with the reference records of a demo plant and builds the default machine
 * profile. seed_demo runs the seeding steps one after another on the transaction held by
 * SeedContext; the steps turn small constant tables into JSON and hand the records to add, which
 * throws when one is refused. The main press takes another route: it is first offered as a
 * replacement for the finance profile. One result passes between steps: seed_employees returns the
 * manager ids that seed_clients links to, so employees have to be stored first.
 */
#include "server/reference/seed.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "common/new_machine_profile.hpp"
#include "server/reference/family.hpp"

namespace tevaro::reference {

namespace {

using nlohmann::json;

// Rounds to two decimals, with halves going away from zero. The result is still a binary double,
// so it is the closest value to the two-decimal figure and not an exact decimal.
double money(double value) {
  return std::round(value * 100.0) / 100.0;
}

// The demo plant prices euro items at its manual rate of profile 1.
constexpr double kDemoEuroRate = 43.5;

// Turns the error result of create_record into an exception, so the seeding steps need no checks
// of their own. The message begins with the collection's path, which tells where the refused
// record was headed. Nothing here catches it, so the first refusal also ends the steps that would
// have followed.
std::int64_t add(store::Tx& tx, const Collection& c, const json& record) {
  auto created = create_record(tx, c, record);
  if (!created) throw std::runtime_error(c.path + ": " + created.error());
  // The id is read back from the created record because the tables here carry none. seed_employees
  // is the caller that keeps it.
  return (*created)["id"].get<std::int64_t>();
}

// Only the first press gets a euro rate, a plate price and an electricity tariff, because it takes
// the finance id. The other profiles leave those keys as the builder set them.
void seed_machines(store::Tx& tx) {
  json press = new_machine_profile("FlexoPrint 330 UV", "Друкарське обладнання");
  // update overwrites the listed keys and keeps the rest of the builder's record. A misspelt key
  // would therefore be added beside the default instead of changing it, with no error at this
  // point.
  press.update({{"maxColors", 8},
                {"printSpeedMMin", 120},
                {"baseSetupTimeMin", 20},
                {"setupTimePerColorMin", 10},
                {"setupMetersPerColor", 50},
                {"rollChangeMeters", 15},
                {"idlePowerKw", 18.5},
                {"lampPowerKw", 6.5},
                {"euroRate", kDemoEuroRate},
                {"useManualEuroRate", false},
                {"clichePriceCm2", 0.15},
                {"electricityPriceKwh", 7.2}});
  // Set before the replace below, so that the document carries the same id as the record it is
  // meant to displace.
  press["id"] = kFinanceProfileId;
  // Profile 1 exists in every database; the demo plant's press takes its place.
  if (!machine_profiles().documents().replace(tx, kFinanceProfileId,
                                              stored_form(machine_profiles(), press))) {
    // Reached when replace reports that it did not take the press; the press is then created like
    // the other machines.
    add(tx, machine_profiles(), press);
  }

  json small = new_machine_profile("FlexoPrint 250 UV", "Друкарське обладнання");
  small.update({{"maxColors", 6},
                {"printSpeedMMin", 90},
                {"baseSetupTimeMin", 15},
                {"setupTimePerColorMin", 8},
                {"setupMetersPerColor", 40},
                {"rollChangeMeters", 10},
                {"idlePowerKw", 12.0},
                {"lampPowerKw", 5.0}});
  add(tx, machine_profiles(), small);

  // The finishing and slitting machines set no print speed or lamp power. Each has a power key of
  // its own instead: orthotecPowerKw here and slitterPowerKw for the slitter below.
  json post = new_machine_profile("Orthotec", "Пост-обробка");
  post.update({{"orthotecPowerKw", 11.0}, {"baseSetupTimeMin", 20}});
  add(tx, machine_profiles(), post);

  json slitter = new_machine_profile("ПОРІЗКА", "Порізка");
  slitter.update({{"baseSetupTimeMin", 15},
                  {"setupMetersPerColor", 30},
                  {"rollChangeMeters", 5},
                  {"slitterPowerKw", 4.5}});
  add(tx, machine_profiles(), slitter);
}

// One catalogue row. With width_variants set it becomes three records, one without a width and one
// for each entry of kVariantWidths; otherwise it becomes a single record. Inks and glues carry a
// thickness of 0.
struct MaterialLine {
  const char* name;
  const char* category;
  const char* sub_category;
  const char* unit;
  const char* currency;
  double price;  // in the currency, per unit
  double thickness;
  double min_quantity;
  bool width_variants;
};

// Prices and minimum quantities are in the row's own unit and currency, so two rows may not be
// comparable as they stand: one label stock costs 0.42 EUR per square metre, one film 128 UAH per
// kilogram. min_quantity goes unchanged to the record without a width, while variants get a scaled
// one.
constexpr MaterialLine kMaterials[] = {
    {"Напівглянець Premium", "Самоклейка", "Напівглянець", "м.кв", "EUR", 0.42, 80, 2000, true},
    {"Напівглянець ВО", "Самоклейка", "Власного Виробництва Напівглянець - ВО", "м.кв", "UAH", 12.8,
     80, 1500, true},
    {"Термо-папір ECO", "Самоклейка", "Термо-папір", "м.кв", "UAH", 14.5, 75, 1500, true},
    {"Дизайнерський папір Верже", "Самоклейка", "Дизайнерський папір", "м.кв", "EUR", 1.85, 110,
     300, false},
    {"PP Прозорий на бум. підкладці", "Самоклейка", "Плівка ПРОЗОРА на бум підкладці", "м.кв",
     "EUR", 0.71, 50, 1000, true},
    {"Clear on Clear PP 50", "Самоклейка", "Clear on Clear Плівка ПРОЗОРА", "м.кв", "EUR", 0.89, 50,
     800, true},
    {"PE Білий 85", "Самоклейка", "РЕ БІЛИЙ", "м.кв", "EUR", 0.68, 85, 1000, true},
    {"PE Прозорий на бум. підкладці", "Самоклейка", "РЕ плівка ПРОЗОРА на бум підкладці", "м.кв",
     "EUR", 0.74, 85, 500, false},
    {"PP Металізований срібло", "Самоклейка", "РР Плівка МЕТАЛІЗОВАНА", "м.кв", "EUR", 0.95, 50,
     500, true},
    {"UV Cyan", "Фарба", "Основні фарби", "кг", "EUR", 28.0, 0, 5, false},
    {"UV Magenta", "Фарба", "Основні фарби", "кг", "EUR", 28.0, 0, 5, false},
    {"UV Yellow", "Фарба", "Основні фарби", "кг", "EUR", 27.0, 0, 5, false},
    {"UV Black", "Фарба", "Основні фарби", "кг", "EUR", 26.0, 0, 5, false},
    {"UV White", "Фарба", "Основні фарби", "кг", "EUR", 32.0, 0, 10, false},
    {"UV Лак прозорий", "Фарба", "Основні фарби", "кг", "EUR", 18.5, 0, 10, false},
    {"Pantone 185 C", "Фарба", "Pantone", "кг", "EUR", 46.0, 0, 1, false},
    {"Pantone 286 C", "Фарба", "Pantone", "кг", "EUR", 46.0, 0, 1, false},
    {"Pantone 021 C", "Фарба", "Pantone", "кг", "EUR", 44.0, 0, 1, false},
    {"Pantone 354 C", "Фарба", "Pantone", "кг", "EUR", 45.0, 0, 1, false},
    {"Pantone 871 C (золото)", "Фарба", "Pantone", "кг", "EUR", 68.0, 0, 1, false},
    {"Pantone 877 C (срібло)", "Фарба", "Pantone", "кг", "EUR", 64.0, 0, 1, false},
    {"Клей постійний UV-акрил", "Клей", "Клей постійний", "кг", "EUR", 9.5, 0, 20, false},
    {"Клей знімний", "Клей", "Клей знімний", "кг", "EUR", 11.2, 0, 10, false},
    {"Фольга Золото глянцеве", "Фольга для тиснення", "Золото", "м.кв", "UAH", 9.8, 12, 500, false},
    {"Фольга Срібло матове", "Фольга для тиснення", "Срібло", "м.кв", "UAH", 9.2, 12, 500, false},
    {"Фольга Голографія «Піксель»", "Фольга для тиснення", "Голографія", "м.кв", "USD", 0.48, 12,
     200, false},
    {"Фольга Червона", "Фольга для тиснення", "Кольорова", "м.кв", "UAH", 10.5, 12, 200, false},
    // Films are bought and costed by weight: price per kg, thickness in µm.
    {"BOPP Прозорий 20 мкм", "BOPP", "Прозорий", "кг", "UAH", 128.0, 20, 400, true},
    {"BOPP Білий 35 мкм", "BOPP", "Білий", "кг", "UAH", 142.0, 35, 300, false},
    {"BOPP Металізований 20 мкм", "BOPP", "Металізований", "кг", "UAH", 165.0, 20, 200, false},
    {"BOPET Прозорий 12 мкм", "BOPET", "Прозорий", "кг", "UAH", 158.0, 12, 250, true},
    {"BOPET Металізований 12 мкм", "BOPET", "Металізований", "кг", "USD", 4.6, 12, 150, false},
};

// Rolls the plant keeps in two common formats, metres.
constexpr double kVariantWidths[] = {0.205, 0.33};

// Builds the record for a base material or a variant. Name, width and minimum quantity are
// parameters because they are what differs between the two; category, price and thickness come
// from the row. A width of 0 marks the base record.
json material(const MaterialLine& m, const std::string& name, double width, double min_quantity) {
  // Copied into a std::string so that the comparisons below look at the text; == on two const
  // char* would compare addresses.
  std::string currency = m.currency;
  // Converts to hryvnias: 0.42 EUR gives 0.42 x 43.5 = 18.27 and 0.48 USD gives 0.48 x 41.5 =
  // 19.92. UAH stays as it is, and so would any other code added to the table, so a new currency
  // needs its own rate here.
  double rate = currency == "EUR" ? kDemoEuroRate : currency == "USD" ? 41.5 : 1.0;
  // Both the original price and the converted one are stored. Stock starts at nothing: quantity
  // and averagePrice are 0 and no supplier is linked.
  return {{"name", name},
          {"category", m.category},
          {"subCategory", m.sub_category},
          {"unit", m.unit},
          {"currency", currency},
          {"originalPrice", m.price},
          {"pricePerUnit", money(m.price * rate)},
          {"minQuantity", min_quantity},
          {"thickness", static_cast<int>(m.thickness)},  // micrometres, as catalogued
          {"width", width},
          {"quantity", 0},
          {"averagePrice", 0},
          {"supplierId", nullptr}};
}

// "0.205", "0.330": the width in metres with three decimals, as costing names a
// variant.
std::string width_text(double width) {
  // snprintf is bounded by the buffer, so an overlong number would be cut short and not written
  // past the end.
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", width);
  return text;
}

// The base record goes in before its variants, and a variant is tied to it here by name alone: the
// base name, " / " and the width, as in "... / 0.205".
void seed_materials(store::Tx& tx) {
  for (const auto& m : kMaterials) {
    add(tx, materials(), material(m, m.name, 0, m.min_quantity));
    if (!m.width_variants) continue;
    for (double width : kVariantWidths) {
      // The minimum quantity shrinks with the width and is rounded to a whole unit: a base minimum
      // of 2000 becomes 410 at 0.205 and 660 at 0.33. The price is not scaled, since it is per
      // square metre or kilogram whatever the width.
      add(tx, materials(),
          material(m, std::string(m.name) + " / " + width_text(width), width,
                   static_cast<double>(std::llround(m.min_quantity * width))));
    }
  }
}

void seed_aniloxes(store::Tx& tx) {
  // Rows run from coarse to fine: as lineature rises from 140 to 500, volume falls from 11.0 to
  // 3.0. The cell number inside each comment follows the same order, so an inserted row means
  // renumbering the texts after it.
  struct Line {
    int lineature;
    double volume;
    int quantity;
    const char* comment;
  } const lines[] = {
      {140, 11.0, 2, "Білила, плашки (комірка №1)"},
      {200, 8.0, 3, "Плашки, лак (комірка №2)"},
      {280, 5.5, 4, "Штрихові роботи (комірка №3)"},
      {360, 4.5, 6, "Растр CMYK (комірка №4)"},
      {400, 3.8, 4, "Тонкий растр (комірка №5)"},
      {440, 3.5, 2, "Високолініатурний растр (комірка №6)"},
      {500, 3.0, 2, "Фотодрук (комірка №7)"},
  };
  for (const auto& l : lines) {
    add(tx, aniloxes(),
        {{"lineature", l.lineature},
         {"volume", l.volume},
         {"quantity", l.quantity},
         {"comment", l.comment}});
  }
}

void seed_raports(store::Tx& tx) {
  // The dies seeded later use z 80, 88, 96, 104 and 120, which are all in this list. Keep them
  // here when shortening it, or those dies will name a repeat the demo plant does not have.
  const int teeth[] = {64,  66,  68,  70,  72,  76,  80,  84,  88,  90,  92, 96,
                       100, 104, 108, 112, 116, 120, 128, 136, 144, 152, 160};
  // repeatLength is derived from z by the collection (z x 3.175 mm).
  for (int z : teeth) add(tx, raports(), {{"z", z}});
}

// Returns the ids of the managers alone, in table order. seed_clients addresses them by position,
// so adding, removing or reordering manager rows changes which manager a client gets.
std::vector<std::int64_t> seed_employees(store::Tx& tx) {
  struct Line {
    const char* name;
    const char* position;
    const char* phone;
    const char* email;
    double rate;
  } const lines[] = {
      {"Коваленко Олександр Петрович", "Друкар", "+380 67 214 18 40", "kovalenko@tevaro.local",
       185},
      {"Шевчук Андрій Миколайович", "Друкар", "+380 50 318 22 71", "shevchuk@tevaro.local", 180},
      {"Бондар Ігор Васильович", "Помічник друкаря", "+380 63 402 11 09", "", 140},
      {"Мельник Олена Вікторівна", "Менеджер", "+380 67 555 31 20", "melnyk@tevaro.local", 220},
      {"Ткаченко Ірина Сергіївна", "Менеджер", "+380 95 118 64 33", "tkachenko@tevaro.local", 210},
      {"Кравчук Дмитро Олегович", "Менеджер", "+380 66 720 05 14", "kravchuk@tevaro.local", 200},
      {"Литвиненко Сергій Іванович", "Директор", "+380 67 100 20 30", "director@tevaro.local", 450},
      {"Савченко Наталія Петрівна", "Технолог", "+380 50 611 47 82", "savchenko@tevaro.local", 260},
      {"Руденко Василь Андрійович", "Комірник", "+380 68 933 10 56", "sklad@tevaro.local", 150},
      {"Поліщук Тетяна Миколаївна", "Різчик", "+380 97 240 78 19", "", 145},
  };
  std::vector<std::int64_t> managers;
  for (const auto& l : lines) {
    auto id = add(tx, employees(),
                  {{"name", l.name},
                   {"position", l.position},
                   {"phone", l.phone},
                   {"email", l.email},
                   {"hourlyRate", l.rate}});
    // The match is on the exact job title, so a changed spelling in the table would leave that
    // person out of the list.
    if (std::string(l.position) == "Менеджер") managers.push_back(id);
  }
  return managers;
}

// Expects the list from seed_employees. The table uses indexes 0 to 2, so at least three managers
// are needed.
void seed_clients(store::Tx& tx, const std::vector<std::int64_t>& managers) {
  struct Line {
    int code;
    const char* name;
    const char* contact;
    const char* phone;
    const char* email;
    const char* address;
    int manager;  // index into managers, -1 = none
  } const lines[] = {
      {1001, "ТОВ «Агро-Смак»", "Петренко Юлія", "+380 44 501 12 30", "zakupivli@agrosmak.local",
       "м. Київ, вул. Промислова, 12", 0},
      {1002, "ПП «Медовий край»", "Гнатюк Богдан", "+380 32 240 55 17", "med@medkrai.local",
       "м. Львів, вул. Городоцька, 210", 1},
      {1003, "ТОВ «Карпатське джерело»", "Іваничук Оксана", "+380 34 272 90 04",
       "office@karp-dzherelo.local", "м. Івано-Франківськ, вул. Вовчинецька, 45", 0},
      {1004, "ТОВ «Фармлайн Україна»", "Білик Станіслав", "+380 57 719 33 61",
       "pack@farmline.local", "м. Харків, просп. Науки, 8", 2},
      {1005, "ФОП Гончаренко В. М.", "Гончаренко Віктор", "+380 67 381 26 90", "", "м. Черкаси", 1},
      {1006, "ТОВ «Молочна ферма Зоря»", "Кузьменко Лариса", "+380 46 265 14 48",
       "zorya@moloko.local", "Чернігівська обл., с. Зоряне", 2},
      {1007, "ТОВ «Винний дім Таврія»", "Мороз Артем", "+380 55 244 71 02",
       "label@tavria-wine.local", "м. Херсон, вул. Виноградна, 3", 0},
      {1008, "ТОВ «Косметик-Плюс»", "Данилюк Марина", "+380 44 390 88 15", "", "м. Бровари", -1},
  };
  for (const auto& l : lines) {
    // A negative index becomes a JSON null, meaning no manager. at() checks the upper end and
    // throws std::out_of_range, so an index beyond the list cannot read a stray id.
    json manager =
        l.manager >= 0 ? json(managers.at(static_cast<std::size_t>(l.manager))) : json(nullptr);
    add(tx, clients(),
        {{"name", l.name},
         {"clientCode", l.code},
         {"contactPerson", l.contact},
         {"phone", l.phone},
         {"email", l.email},
         {"address", l.address},
         {"managerId", manager}});
  }
}

// Stores the figures as given, without checking that they agree. Several neighbouring parameters
// share a type, so swapping length with height, or around with across, would still compile.
json die(const char* name, int z, double length, double height, int around, int across,
         double gap_repeat, double gap_format, double web_width, const char* order) {
  return {{"name", name},
          {"z", z},
          {"lengthRepeat", length},
          {"heightFormat", height},
          {"labelsAround", around},
          {"labelsAcross", across},
          {"gapRepeat", gap_repeat},
          {"gapFormat", gap_format},
          {"webWidth", web_width},
          {"orderName", order}};
}

// The web has to hold the labels across plus the gaps between them: three labels of 60 with two
// gaps of 3 need 186, which fits the 200 given. For the repeat, z 88 gives 279.4 / 3 - 90 = 3.13.
void seed_dies(store::Tx& tx) {
  // Gaps follow the repeat: z x 3.175 / labels around - label length.
  for (auto d : {die("00241 z88 90x60", 88, 90, 60, 3, 3, 3.13, 3, 200, "Агро-Смак, соуси"),
                 die("00242 z96 73x50", 96, 73, 50, 4, 4, 3.2, 3, 225, "Фармлайн, флакони"),
                 die("00243 z120 186x120", 120, 186, 120, 2, 2, 4.5, 4, 260, "Таврія, вино")}) {
    // Only the working dies get this key. The loop takes each record by value because the elements
    // of a braced list are const and could not be changed in place.
    d["imageBase64"] = "";
    add(tx, working_dies(), d);
  }
  add(tx, calculated_dies(),
      die("z80 48x80 Медовий край", 80, 48, 80, 5, 1, 2.8, 3, 95, "Медовий край"));
  add(tx, calculated_dies(), die("z104 105x70", 104, 105, 70, 3, 2, 5.07, 3, 160, ""));
}

}  // namespace

// Demo machines and the first profile both start from this record, so a key added to the common
// builder reaches them without a change here.
json new_machine_profile(const std::string& name, const std::string& category) {
  return common::new_machine_profile_record(name, category);
}

json first_machine_profile() {
  json profile = new_machine_profile("Друкарська машина", "Друкарське обладнання");
  // The values the finance tab assumes when a key is missing, rather than a
  // zero tariff that would price energy and plates at nothing.
  profile["clichePriceCm2"] = 0.15;
  // Just a starting figure; the demo press carries 7.2 instead.
  profile["electricityPriceKwh"] = 5;
  return profile;
}

// The employees call is an argument of seed_clients, so it finishes before any client is written.
// An exception from any step passes straight to the caller, who holds the transaction.
void seed_demo(SeedContext& seed) {
  seed_machines(seed.tx);
  seed_materials(seed.tx);
  seed_aniloxes(seed.tx);
  seed_raports(seed.tx);
  seed_clients(seed.tx, seed_employees(seed.tx));
  seed_dies(seed.tx);
}

}  // namespace tevaro::reference
