/*
 * Fills a store with demo orders spread over the production road. seed_demo() walks a list of
 * statuses and pairs each with a product; a Seeder costs the job, inserts the order and then adds
 * the mockup, queue place and stage facts that suit its status. Lamination pairs, templates and
 * drafts follow, built from the same costing. The Seeder's queue counters run on across calls, so
 * the order of calls decides queue places. Writes go through the caller's transaction, which is
 * not committed here.
 */
#include "server/orders/seed.hpp"

#include <sodium.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

#include "common/order_status.hpp"
#include "server/orders/demo_mockup.hpp"
#include "server/orders/numbering.hpp"
#include "server/orders/order_rows.hpp"
#include "server/orders/plant_time.hpp"
#include "server/reference/family.hpp"
#include "server/store/documents.hpp"

namespace tevaro::orders {

namespace {

namespace st = common::status;
namespace rt = common::run_type;

// Length runs along the web and height across it: figures() fits length + 3 mm into the repeat and
// multiplies height + 3 mm by the streams. Swapping them would change both labels per repeat and
// web width.
struct Product {
  const char* client;
  const char* name;
  int length, height;  // label, mm
  int z;               // repeat teeth
  int across;          // streams
  const char* material;
  int colours;
  bool finishing;
};

// seed_demo() picks rows by position for lamination pairs, templates and drafts, so a new product
// belongs at the end. Materials are found by exact name, in order() first with " / 0.33" added; a
// name missing from the reference gets id 0 and the price 20.
const Product kProducts[] = {
    {"ТОВ «Агро-Смак»", "Соус томатний 500 г", 90, 60, 88, 3, "Напівглянець Premium", 4, false},
    {"ТОВ «Агро-Смак»", "Кетчуп лагідний 300 г", 73, 50, 96, 4, "Напівглянець Premium", 5, false},
    {"ТОВ «Агро-Смак»", "Майонез Провансаль 67%", 100, 70, 104, 2, "PP Прозорий на бум. підкладці",
     4, false},
    {"ПП «Медовий край»", "Мед гречаний 250 г", 48, 80, 80, 1, "Дизайнерський папір Верже", 3,
     true},
    {"ПП «Медовий край»", "Мед липовий 500 г", 60, 80, 80, 2, "Дизайнерський папір Верже", 4, true},
    {"ТОВ «Карпатське джерело»", "Вода мінеральна 1,5 л", 210, 60, 136, 1,
     "PP Прозорий на бум. підкладці", 5, false},
    {"ТОВ «Карпатське джерело»", "Вода негазована 0,5 л", 180, 45, 120, 1, "Clear on Clear PP 50",
     3, false},
    {"ТОВ «Фармлайн Україна»", "Флакон 100 мл Сироп від кашлю", 73, 50, 96, 4, "PE Білий 85", 2,
     false},
    {"ТОВ «Фармлайн Україна»", "Вітамін С 30 таб.", 60, 40, 76, 4, "Напівглянець Premium", 3,
     false},
    {"ФОП Гончаренко В. М.", "Етикетка цінник 58x40", 58, 40, 64, 3, "Термо-папір ECO", 1, false},
    {"ТОВ «Молочна ферма Зоря»", "Йогурт полуничний 400 г", 95, 55, 92, 3, "Напівглянець ВО", 6,
     false},
    {"ТОВ «Молочна ферма Зоря»", "Сметана 20% 350 г", 85, 50, 88, 3, "Напівглянець ВО", 4, false},
    {"ТОВ «Винний дім Таврія»", "Вино Каберне сухе 0,75", 186, 120, 120, 2,
     "Дизайнерський папір Верже", 5, true},
    {"ТОВ «Винний дім Таврія»", "Вино Шардоне біле 0,75", 90, 120, 120, 2,
     "Дизайнерський папір Верже", 4, true},
    {"ТОВ «Косметик-Плюс»", "Шампунь Трав'яний 400 мл", 80, 120, 128, 2, "PE Білий 85", 6, true},
    {"ТОВ «Косметик-Плюс»", "Крем для рук 75 мл", 50, 35, 72, 5, "PP Металізований срібло", 4,
     true},
};

// Where each of the sixty orders stands on the road.
const std::string_view kRoad[] = {
    st::kNew,
    st::kNew,
    st::kNew,
    st::kNew,
    st::kNew,
    st::kNew,
    st::kPrepressPending,
    st::kPrepressPending,
    st::kApproved,
    st::kApproved,
    st::kApproved,
    st::kApproved,
    st::kAwaitingMaterials,
    st::kAwaitingMaterials,
    st::kPrintPlan,
    st::kPrintPlan,
    st::kPrintPlan,
    st::kPrintPlan,
    st::kPrintPlan,
    st::kPrinting,
    st::kPrinting,
    st::kAwaitingPost,
    st::kAwaitingPost,
    st::kPostPlan,
    st::kPostPlan,
    st::kInPost,
    st::kAwaitingSlit,
    st::kAwaitingSlit,
    st::kAwaitingSlit,
    st::kSlitPlan,
    st::kSlitPlan,
    st::kSlitPlan,
    st::kSlitting,
    st::kDone,
    st::kDone,
    st::kDone,
    st::kCompleted,
    st::kCompleted,
    st::kCompleted,
    st::kCompleted,
    st::kShipped,
    st::kShipped,
    st::kShipped,
    st::kRejected,
    st::kRejected,
    st::kArchive,
    st::kArchive,
    st::kArchive,
};

// The position in common::kStatuses serves as distance along the road, so reordering that list
// changes what reached() answers and how old the demo orders are. An unknown status ranks 0, like
// the first one.
int road_rank(std::string_view s) {
  for (std::size_t i = 0; i < common::kStatuses.size(); ++i)
    if (common::kStatuses[i] == s) return static_cast<int>(i);
  return 0;
}
// The milestone itself counts as reached. A rejected order has reached nothing, whatever its rank,
// so it gets no approvals, completion date or stage facts.
bool reached(std::string_view s, std::string_view milestone) {
  return road_rank(s) >= road_rank(milestone) && s != st::kRejected;
}

// Zeros stand for a material the reference lacks: id 0 goes into the order as it is, while price 0
// makes order() use 20.
struct MaterialRef {
  std::int64_t id = 0;
  double price = 0;
};

// Reads the reference once so that orders can find id and price by name. Documents without a text
// name are skipped, a missing or non-numeric price becomes 0, and of two equal names the later in
// the list wins.
std::map<std::string, MaterialRef> material_index(store::Connection& db) {
  std::map<std::string, MaterialRef> out;
  for (const auto& m : reference::materials().documents().list(db)) {
    if (!m.contains("name") || !m["name"].is_string()) continue;
    double price = m.contains("pricePerUnit") && m["pricePerUnit"].is_number()
                       ? m["pricePerUnit"].get<double>()
                       : 0;
    out[m["name"].get<std::string>()] = {m["id"].get<std::int64_t>(), price};
  }
  return out;
}

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Digit groups of three with a no-break space, decimal comma.
std::string uk(double v, int decimals) {
  // The sign comes off first and goes back on at the end, so it is not counted as a digit when
  // grouping. With two decimals 1234567.5 is 1234567.50 here and 1 234 567,50 on return.
  std::string s = fixed(std::fabs(v), decimals);
  auto point = s.find('.');
  std::string whole = s.substr(0, point), out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A break goes where the digits left are a multiple of three: 12000 breaks at i = 2, since 5 -
    // 2 = 3. Without i > 0, 500 would start with a space.
    if (i > 0 && (whole.size() - i) % 3 == 0) out += "\u00a0";
    out += whole[i];
  }
  if (point != std::string::npos) out += "," + s.substr(point + 1);
  return v < 0 ? "-" + out : out;
}

// Rounds to hundredths, halves away from zero. figures() rounds the cost parts before adding them,
// so the parts in planCosts add up to the net cost.
double money(double v) {
  return std::round(v * 100) / 100;
}

std::string base64(const std::string& bytes) {
  // The length sodium gives includes a terminating NUL: three bytes need a buffer of 5 for 4
  // characters. The NUL is written too, so the string must start at the full size.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

struct Figures {
  int labels_per_repeat;
  double clean_m, setup_m, splice_m, total_m, area_m2, web_mm;
  double material_cost, ink_kg, ink_cost, energy, net, markup, price;
  int print_minutes, post_minutes, slit_minutes;
};

// Goes from repeat to metres, from metres to area, and from area to costs and minutes. The first
// product, 5000 labels at price 20, comes to 476 m, 94.724 m², material 1894.48, inks 604.72,
// energy 192, net 3041.20, markup 912.36 and price 3954.
Figures figures(const Product& p, int quantity, double material_price) {
  Figures f{};
  double repeat_mm = p.z * 3.175;
  // Labels along the repeat, 3 mm apart: 88 * 3.175 = 279.4 mm over 90 + 3 gives 3. A label longer
  // than the repeat would give 0, and the metres below divide by this count, hence at least 1.
  int around = std::max(1, static_cast<int>(repeat_mm / (p.length + 3)));
  f.labels_per_repeat = around * p.across;
  // A double, so that the division below keeps its fraction: 5000 / 9 is 555.56 repeats, not 555.
  // At 279.4 mm each that is 155.2 m, rounded up to 156.
  double labels_per_repeat = f.labels_per_repeat;
  f.clean_m = std::ceil(quantity / labels_per_repeat * repeat_mm / 1000);
  f.setup_m = 100 + 50.0 * p.colours;
  f.splice_m = 20;
  // card() prints the 30 m of finishing waste as a fixed line, so both places must change
  // together.
  f.total_m = f.clean_m + f.setup_m + f.splice_m + (p.finishing ? 30 : 0);
  f.web_mm = p.across * (p.height + 3) + 10;
  f.area_m2 = f.total_m * f.web_mm / 1000;
  f.material_cost = money(f.area_m2 * material_price);
  f.ink_kg = f.area_m2 * 0.0012 * p.colours;
  f.ink_cost = money(f.ink_kg * 28 * 47.5);
  // 20 minutes plus 10 for each colour is setup, then one minute for each full 100 m: 20 + 40 + 4
  // = 64. card() subtracts the same setup formula to show the two parts.
  f.print_minutes = 20 + 10 * p.colours + static_cast<int>(f.total_m / 100);
  f.post_minutes = p.finishing ? 20 + static_cast<int>(f.total_m / 25) : 0;
  f.slit_minutes = 15 + static_cast<int>(f.total_m / 150);
  f.energy = money((f.print_minutes / 60.0) * 25 * 7.2);
  // The 350 is written again as planCliche in plan_costs(); the two must stay equal for the parts
  // to add up to planNetCost.
  f.net = money(f.material_cost + f.ink_cost + f.energy + 350);
  f.markup = money(f.net * 0.3);
  f.price = std::round(f.net + f.markup);
  return f;
}

// The costing the calculator would have sent with the order.
json plan_costs(const Figures& f) {
  return {{"planMaterials", f.material_cost},
          {"planInks", f.ink_cost},
          {"planCliche", 350},
          {"planDie", 0},
          {"planPost", 0},
          {"planSlit", 0},
          {"planElectricity", f.energy},
          {"planNetCost", f.net},
          {"planMarkup", f.markup},
          {"planFinalPrice", f.price}};
}

// card() and stations() take entry i % 6, so that 6 has to follow the length of this list. order()
// looks up the first two in the material index by these names.
const char* kInks[] = {"UV Cyan",  "UV Magenta", "UV Yellow",
                       "UV Black", "UV White",   "UV Лак прозорий"};

// The text ends without a line break, so lamination_pair() can append a blank line and its tag.
// Quantity must not be zero, because the price of one label divides by it.
std::string card(const Product& p, int quantity, const Figures& f, const std::string& material) {
  std::string c;
  auto line = [&](const std::string& l) { c += l + "\n"; };
  line("🏷️ ПАРАМЕТРИ ЕТИКЕТКИ");
  line("➤ Назва: " + std::string(p.name));
  line("➤ Розмір: " + std::to_string(p.length) + "x" + std::to_string(p.height) + " мм");
  line("➤ Тираж: " + uk(quantity, 0) + " шт.");
  line("");
  line("Друкарський рапорт: Z " + std::to_string(p.z) + " (" + fixed(p.z * 3.175, 1) + " мм)");
  line("➤ Висічний ніж: Існуючий");
  line("➤ Кількість етикеток на рапорті: " + std::to_string(f.labels_per_repeat) + " шт. (" +
       std::to_string(p.across) + " струмків)");
  line("🔄 НАМОТКА ДЛЯ ДРУКАРЯ: №1 (Головою вперед (Зовні))");
  line("     (Клієнт отримає: №1 - Головою вперед (Зовні))");
  line("");
  line("📦 РОЗРАХУНОК МЕТРАЖУ");
  line("➤ Чистий метраж: " + fixed(f.clean_m, 0) + " м");
  line("➤ Приладка флексодруку: " + fixed(f.setup_m, 0) + " м");
  line("➤ Склейки рулонів: " + fixed(f.splice_m, 0) + " м");
  if (p.finishing) line("➤ Відхід Orthotec: 30 м");
  line("🔥 ВСЬОГО МЕТРІВ: " + fixed(f.total_m, 0) + " пог. м");
  line("");
  line("💰 ВАРТІСТЬ МАТЕРІАЛІВ");
  line("➤ Матеріал 1: " + material);
  line("     (" + fixed(f.web_mm, 0) + " мм) | Площа: " + fixed(f.area_m2, 2) + " м² | " +
       fixed(f.material_cost / std::max(f.area_m2, 1.0), 2) +
       " грн/м² = " + fixed(f.material_cost, 2) + " грн");
  line("▶ Підсумок за матеріали: " + fixed(f.material_cost, 2) + " грн");
  line("");
  line("🎨 ФАРБИ ТА ЛАКИ (ФЛЕКСО)");
  for (int i = 0; i < p.colours; ++i)
    line("➤ Секція " + std::to_string(i + 1) + " (" + kInks[i % 6] + "): " +
         fixed(f.ink_kg / p.colours, 3) + " кг = " + fixed(f.ink_cost / p.colours, 2) + " грн");
  line("▶ Підсумок за фарби: " + fixed(f.ink_cost, 2) + " грн");
  line("");
  line("⏱️ ЧАС ТА ЕЛЕКТРОЕНЕРГІЯ");
  line("➤ Приладка: " + std::to_string(20 + 10 * p.colours) +
       " хв | Друк: " + std::to_string(f.print_minutes - 20 - 10 * p.colours) + " хв");
  line("▶ Електроенергія друку: " + fixed(f.energy, 2) + " грн");
  line("");
  line(std::string(40, '='));
  line("💵 ЧИСТА СОБІВАРТІСТЬ: " + uk(f.net, 2) + " грн");
  line("📈 Націнка 30.0%: " + uk(f.markup, 2) + " грн");
  line(std::string(40, '='));
  c += "🏆 ЦІНА ДЛЯ КЛІЄНТА: " + uk(f.price, 0) + " грн (" + fixed(f.price / quantity, 4) +
       " грн/шт)";
  return c;
}

json stations(int colours, const std::map<std::string, MaterialRef>&) {
  json list = json::array();
  for (int i = 0; i < colours; ++i) {
    list.push_back({{"StationNumber", i + 1},
                    {"InkName", kInks[i % 6]},
                    {"AniloxId", 3 + i % 3},
                    {"ProtocolNumber", ""}});
  }
  return list;
}

// Calculation inputs, stored as jsonData with repeat orders and drafts. The gaps of 3 mm and the
// margin of 30 repeat constants of figures() and have to change with them. Material and ink ids
// are written as text.
json snapshot(const Product& p, int quantity, std::int64_t material_id, std::string_view run_type) {
  json rows = json::array();
  for (int i = 0; i < p.colours; ++i)
    rows.push_back({{"inkId", std::to_string(22 + i % 6)}, {"aniloxId", "4"}, {"coverage", 30}});
  return {{"selectedClient", p.client},
          {"orderName", p.name},
          {"quantity", quantity},
          {"material1Id", std::to_string(material_id)},
          {"material2Id", ""},
          {"selectedRaportId", ""},
          {"coldFoilId", ""},
          {"colorsCount", p.colours},
          {"newClichesCount", 0},
          {"foil2Id", ""},
          {"boppId", ""},
          {"bopetId", ""},
          {"lengthRepeat", p.length},
          {"gapRepeat", 3},
          {"heightFormat", p.height},
          {"gapFormat", 3},
          {"labelsAcross", p.across},
          {"chkNewDie", false},
          {"selectedExistingDieName", ""},
          {"chkOrthotecCongreve", p.finishing},
          {"chkOrthotecScreen", false},
          {"orthotecScreenInkId", ""},
          {"orthotecScreenMeshId", ""},
          {"orthotecScreenCov", 20},
          {"chkOrthotecHotFoil", false},
          {"orthotecHotFoilMatId", ""},
          {"marginPercent", 30},
          {"windingOrientation", 1},
          {"coreDiameter", "76 мм"},
          {"tubePrice", 70},
          {"labelsPerRoll", 1000},
          {"inkRows", rows},
          {"materialWebWidth", 0},
          {"runType", std::string(run_type)}};
}

struct Seeder {
  SeedContext& seed;
  PlantTime time;
  std::int64_t now;
  std::map<std::string, MaterialRef> materials;
  // Next free place in the print, post and slit queues, in that order. lamination_pair() draws on
  // the print counter too.
  int queue[3] = {0, 0, 0};

  // Gives plant time at 17 minutes past the hour. The fraction of days_ago matters only for which
  // day it falls on, and a negative value gives a time ahead.
  std::string at(double days_ago, int hour) const {
    std::int64_t t = now - static_cast<std::int64_t>(days_ago * 86400);
    // The offset turns t into local seconds before the remainder is taken. At UTC+2, 23:30 UTC is
    // 01:30 of the next local day, so 5400 seconds come off, leaving 22:00 UTC.
    t -= (t + time.offset_at(t)) % 86400;  // local midnight
    return time.iso_at(t + hour * 3600 + 17 * 60);
  }
  std::string day(double days_ago) const {
    return time.day_at(now - static_cast<std::int64_t>(days_ago * 86400)).iso();
  }

  std::int64_t add_order(json& doc, double days_ago) {
    doc["orderDate"] = at(days_ago, 9 + static_cast<int>(days_ago) % 7);
    std::int64_t id = insert_order(seed.tx, doc, RowKeys{day(days_ago)});
    std::string s = status_of(doc);
    // Materials stay reserved until printing is over. Rejected needs its own test because
    // reached() answers false for it, which would otherwise read as still holding.
    bool holds = s != st::kTemplate && !reached(s, st::kAwaitingPost) && s != st::kRejected;
    if (holds) set_reserved(seed.tx, id, true);
    return id;
  }

  // Records a finished stage twice: in doc, under keys built from the stage name such as
  // printFacts and printFinishTime, and as a row that needs the order's id. So the order must be
  // inserted before this call, and doc saved after it.
  void stage_fact(std::int64_t id, json& doc, const char* stage, const char* start_key,
                  double days_ago, double meters, double net) {
    json facts = {{"FactMeters", meters}, {"FactNetMeters", net}};
    std::string started = at(days_ago, 8), finished = at(days_ago, 11);
    doc[start_key] = started;
    doc[std::string(stage) + "Facts"] = facts;
    doc[std::string(stage) + "FinishTime"] = finished;
    seed.tx.run(
        "INSERT INTO order_stage_facts (order_id, stage, started_at, finished_at, fact_meters, "
        "fact_net_meters, facts) VALUES (?, ?, ?, ?, ?, ?, ?)",
        id, stage, started, finished, meters, net, facts.dump());
  }

  // One order of the road; answers its id and number.
  std::pair<std::int64_t, std::string> order(const Product& p, std::string_view status, int index,
                                             std::string_view run_type) {
    // Whole thousands from 5000 to 49000: index 7 gives 49 % 45 = 4, so 9000. seed_demo() repeats
    // the formula for the repeat record, and both must match.
    int quantity = (5 + (index * 7) % 45) * 1000;
    std::string material = std::string(p.material) + " / 0.33";
    // count() goes first because operator[] would insert an empty entry for the longer name. The
    // order shows the longer name even when the plain one supplied the price.
    MaterialRef m = materials.count(material) ? materials[material] : materials[p.material];
    Figures f = figures(p, quantity, m.price > 0 ? m.price : 20);
    // New orders are 0 to 2 days old, and the others age with their rank: rank 5 at index 8 gives
    // 2 + 8.5 + 3 = 13.5 days.
    double days_ago = status == st::kNew ? index % 3 : 2 + (road_rank(status) * 1.7) + index % 5;
    json mats = json::array({{{"materialId", m.id},
                              {"materialName", material},
                              {"calculatedQuantity", money(f.area_m2)},
                              {"linearMeters", f.total_m}}});
    // At most two inks become material rows. Rounding at a hundred times the weight keeps four
    // decimals: 0.1136688 kg becomes 0.1137, where money() alone would leave 0.11.
    for (int i = 0; i < std::min(p.colours, 2); ++i) {
      const MaterialRef& ink = materials[kInks[i]];
      mats.push_back({{"materialId", ink.id},
                      {"materialName", kInks[i]},
                      {"calculatedQuantity", money(f.ink_kg / p.colours * 100) / 100}});
    }
    std::string number = take_number(seed.tx, p.client);
    // The material and colour lists are stored as JSON text, hence dump(). Approvals follow the
    // status, but the index grants some orders the technical or financial one early, so partly
    // approved orders occur too.
    json doc = {{"orderNumber", number},
                {"clientName", p.client},
                {"orderName", p.name},
                {"quantity", quantity},
                {"finalPrice", f.price},
                {"orderStatus", std::string(status)},
                {"runType", std::string(run_type)},
                {"orderDetailsText", card(p, quantity, f, material)},
                {"manager", "Мельник Олена Вікторівна"},
                {"desiredShipDate", day(days_ago - 18)},
                {"completedDate", nullptr},
                {"materialsJson", mats.dump()},
                {"colorsJson", stations(p.colours, materials).dump()},
                {"estimatedPrintMinutes", f.print_minutes},
                {"estimatedPostMinutes", f.post_minutes},
                {"estimatedSlitMinutes", f.slit_minutes},
                {"estimatedPrintMeters", f.total_m},
                {"isPrepressApproved", reached(status, st::kApproved)},
                {"isTechApproved", reached(status, st::kApproved) || index % 4 == 1},
                {"isFinApproved", reached(status, st::kApproved) || index % 4 == 2},
                {"isSupplyApproved", reached(status, st::kPrintPlan)},
                {"mountingNumbers", ""}};
    doc["planCosts"] = plan_costs(f);
    // A template stops here, without mockup, queue place, start time or stage facts.
    if (status == st::kTemplate) return {add_order(doc, days_ago), number};
    if (reached(status, st::kApproved)) {
      doc["mountingNumbers"] =
          "М-" + std::to_string(4100 + index * 3) + ", М-" + std::to_string(4101 + index * 3);
      doc["fileAddressLabel"] = "\\\\prepress\\orders\\" + number + "\\label.pdf";
      doc["fileAddressDie"] = "\\\\prepress\\dies\\z" + std::to_string(p.z) + ".pdf";
    }
    if (reached(status, st::kPrintPlan)) {
      doc["printMachine"] = index % 3 == 0 ? "Lielhol 6k" : "Omet i-Flex";
      doc["clicheEnvelope"] = "К-" + std::to_string(200 + index);
    }
    // Planned and running orders of a stage share one numbering, in the order of kRoad. Five
    // planned and two printing take print places 0 to 6, so the planned lamination order later
    // gets 7.
    if (status == st::kPrintPlan || status == st::kPrinting) doc["printQueueIndex"] = queue[0]++;
    if (status == st::kPostPlan || status == st::kInPost) doc["postQueueIndex"] = queue[1]++;
    if (status == st::kSlitPlan || status == st::kSlitting) doc["slitQueueIndex"] = queue[2]++;
    if (status == st::kPrinting) doc["printStartTime"] = at(0, 8);
    if (status == st::kInPost) doc["postStartTime"] = at(0, 9);
    if (status == st::kSlitting) doc["slitStartTime"] = at(0, 10);
    if (reached(status, st::kDone)) doc["completedDate"] = at(days_ago - 3, 16);
    // The insert comes before the mockup and the stage facts because both store the order's id.
    std::int64_t id = add_order(doc, days_ago);
    // Prepress attached a mockup to every order it has seen, and to some new ones.
    if (reached(status, st::kPrepressPending) || index % 3 == 0) {
      seed.tx.run(
          "INSERT INTO order_mockups (order_id, image, media_type, updated_at) VALUES (?, ?, "
          "'image/png', CURRENT_TIMESTAMP)",
          id, base64(demo_label_png(p.length * 3, p.height * 3, index)));
    }
    // From 1.00 to 1.06 of the planned metres, so that facts differ from plan: 476 m at 1.01 is
    // recorded as 481.
    double waste = 1.0 + (index % 7) / 100.0;
    // Print, post and slit facts fall one, two and three days after the order date, which keeps
    // the stages in sequence. Archived orders get none.
    if (reached(status, st::kAwaitingPost) && status != st::kArchive)
      stage_fact(id, doc, "print", "printStartTime", days_ago - 1, std::round(f.total_m * waste),
                 f.clean_m);
    if (p.finishing && reached(status, st::kAwaitingSlit) && status != st::kArchive)
      stage_fact(id, doc, "post", "postStartTime", days_ago - 2, f.clean_m, f.clean_m);
    if (reached(status, st::kDone) && status != st::kArchive)
      stage_fact(id, doc, "slit", "slitStartTime", days_ago - 3, f.clean_m, f.clean_m - 5);
    // Saved again because stage_fact() changes doc after the insert.
    save_order(seed.tx, id, doc);
    return {id, number};
  }

  // Stores the inputs of an order under its number. The material is looked up by its plain name,
  // and an unknown one is stored with id 0.
  void repeat_record(const Product& p, const std::string& number, int quantity, double price,
                     std::string_view run_type, double days_ago) {
    json snap = snapshot(p, quantity, materials[p.material].id, run_type);
    store::DocumentCollection("repeat_orders")
        .create(seed.tx, {{"orderNumber", number},
                          {"clientName", p.client},
                          {"orderName", p.name},
                          {"formatName", std::to_string(p.length) + "x" + std::to_string(p.height)},
                          {"quantity", quantity},
                          {"finalPrice", price},
                          {"jsonData", snap.dump()},
                          {"manager", "Мельник Олена Вікторівна"},
                          {"usedMaterials", p.material},
                          {"processes", "Друк (" + std::to_string(p.colours) + "ф.)" +
                                            (p.finishing ? ", Конгрев" : "") + ", Порізка"},
                          {"runType", std::string(run_type)},
                          {"creationDate", at(days_ago, 10)}});
  }

  // Splits one job into two orders on one base number: /1 glues the materials together and /2
  // prints the label on the result. The given status applies to /1, while /2 stays new. The repeat
  // record carries the base number without a suffix.
  void lamination_pair(const Product& p, std::string_view status, int index) {
    std::string base = take_base_number(seed.tx, p.client);
    int quantity = 20000 + index * 1000;
    Figures f = figures(p, quantity, 24);
    double days_ago = 3 + index;
    // Rounded up to full steps of 2000 m: 476 m asks for 2000 and 2100 m for 4000. For 2000 m the
    // order below needs 430 of material and 30 + 57 = 87 minutes.
    double lm = std::max(2000.0, std::ceil(f.total_m / 2000) * 2000);
    std::string composite = "Напівглянець Premium | 0.215 + BOPET Металізований 12 мкм | 0.21";
    json lam = {
        {"orderNumber", base + "/1"},
        {"clientName", p.client},
        {"orderName", "Металізація для " + std::string(p.name)},
        {"quantity", 1},
        {"finalPrice", 0},
        {"orderStatus", std::string(status)},
        {"runType", std::string(rt::kNew)},
        {"orderDetailsText", "Склеювання матеріалів для замовлення: " + std::string(p.name) +
                                 "\n➤ Загальний метраж: " + fixed(lm, 0) +
                                 " пог. м\n\n[ДРУК/СКЛЕЮВАННЯ]"},
        {"manager", "Ткаченко Ірина Сергіївна"},
        {"desiredShipDate", day(days_ago - 12)},
        {"materialsJson", json::array({{{"materialId", materials["Напівглянець Premium / 0.33"].id},
                                        {"materialName", "Напівглянець Premium / 0.33"},
                                        {"calculatedQuantity", money(lm * 0.215)},
                                        {"linearMeters", lm}}})
                              .dump()},
        {"colorsJson", json::array({{{"StationNumber", 1},
                                     {"InkName", "Клей Liofol"},
                                     {"AniloxId", 0},
                                     {"ProtocolNumber", ""}}})
                           .dump()},
        {"estimatedPrintMinutes", 30 + static_cast<int>(lm / 35)},
        {"estimatedPostMinutes", 0},
        {"estimatedSlitMinutes", 0},
        {"estimatedPrintMeters", lm},
        {"isPrepressApproved", false},
        {"isTechApproved", false},
        {"isFinApproved", false},
        {"isSupplyApproved", false},
        {"completedDate", nullptr}};
    if (status == st::kPrintPlan) {
      lam["printQueueIndex"] = queue[0]++;
      lam["printMachine"] = "Omet i-Flex";
    }
    add_order(lam, days_ago);
    // The composite goes in with materialId 0, named by its text alone; it is not looked up in the
    // material index.
    json print = {{"orderNumber", base + "/2"},
                  {"clientName", p.client},
                  {"orderName", p.name},
                  {"quantity", quantity},
                  {"finalPrice", f.price},
                  {"orderStatus", std::string(st::kNew)},
                  {"runType", std::string(rt::kNew)},
                  {"orderDetailsText",
                   card(p, quantity, f, composite) + "\n\n[АВТОМАТИЧНИЙ РОЗПОДІЛ СУБ-МАТЕРІАЛІВ]"},
                  {"manager", "Ткаченко Ірина Сергіївна"},
                  {"desiredShipDate", day(days_ago - 12)},
                  {"materialsJson", json::array({{{"materialId", 0},
                                                  {"materialName", composite},
                                                  {"calculatedQuantity", money(f.area_m2)},
                                                  {"linearMeters", f.total_m}}})
                                        .dump()},
                  {"colorsJson", stations(p.colours, materials).dump()},
                  {"estimatedPrintMinutes", f.print_minutes},
                  {"estimatedPostMinutes", f.post_minutes},
                  {"estimatedSlitMinutes", f.slit_minutes},
                  {"estimatedPrintMeters", f.total_m},
                  {"isPrepressApproved", false},
                  {"isTechApproved", false},
                  {"isFinApproved", false},
                  {"isSupplyApproved", false},
                  {"completedDate", nullptr}};
    print["planCosts"] = plan_costs(f);
    add_order(print, days_ago);
    repeat_record(p, base, quantity, f.price, rt::kNew, days_ago);
  }
};

}  // namespace

// The reference materials must be in the store before this runs, since the index is read once at
// the start. A time zone that does not load falls back to UTC. The clock is read once, so the
// dates count back from one moment.
void seed_demo(SeedContext& seed) {
  auto time = PlantTime::load(seed.settings.plant_time_zone);
  Seeder s{seed, time ? *time : PlantTime::utc(),
           std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count(),
           material_index(seed.tx)};
  const std::size_t products = std::size(kProducts);
  int index = 0;
  for (std::string_view status : kRoad) {
    // Steps of 5 through 16 products, which share no factor, meet each product once in 16 orders:
    // 0, 5, 10, 15, 4 and so on.
    const Product& p = kProducts[static_cast<std::size_t>(index * 5) % products];
    std::string_view run = index % 5 == 3   ? rt::kRepeat
                           : index % 5 == 4 ? rt::kCorrected
                                            : rt::kNew;
    auto [id, number] = s.order(p, status, index, run);
    // The quantity has to be the one order() worked out for this index; the price is stored as 0.
    if (index % 2 == 0 && status != st::kNew)
      s.repeat_record(p, number, (5 + (index * 7) % 45) * 1000, 0, run, 3 + index);
    ++index;
  }
  // Lamination splits: a metallised film glued on before print.
  s.lamination_pair(kProducts[15], st::kNew, 1);
  s.lamination_pair(kProducts[14], st::kPrintPlan, 2);
  s.lamination_pair(kProducts[1], st::kApproved, 3);
  // Templates for recurring runs.
  for (std::size_t k : {0u, 3u, 7u, 12u, 10u}) {
    const Product& p = kProducts[k];
    auto [id, number] = s.order(p, st::kTemplate, static_cast<int>(k), rt::kCorrected);
    s.repeat_record(p, number, 10000, 0, rt::kCorrected, 20 + static_cast<double>(k));
  }
  // Drafts never launched.
  store::DocumentCollection drafts("cold_calculations");
  for (std::size_t k : {2u, 5u, 9u, 11u, 13u, 6u}) {
    const Product& p = kProducts[k];
    int quantity = 3000 + static_cast<int>(k) * 1500;
    Figures f = figures(p, quantity, 20);
    // Drafts take no order number. Products 9 and 6 are stored with price 0, the other four with
    // the computed one.
    drafts.create(seed.tx,
                  {{"clientName", p.client},
                   {"orderName", p.name},
                   {"formatName", std::to_string(p.length) + "x" + std::to_string(p.height) +
                                      " (Z-" + std::to_string(p.across) + ")"},
                   {"quantity", quantity},
                   {"finalPrice", k % 3 == 0 ? 0.0 : f.price},
                   {"jsonData", snapshot(p, quantity, s.materials[p.material].id, "Новий").dump()},
                   {"creationDate", s.at(static_cast<double>(k), 14)}});
  }
}

}  // namespace tevaro::orders
