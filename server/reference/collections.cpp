// The reference collections and the rules between their records.
#include <cmath>
#include <map>
#include <set>

#include "common/keys.hpp"
#include "common/text.hpp"
#include "server/http/json_body.hpp"
#include "server/reference/drawings.hpp"
#include "server/reference/family.hpp"

namespace tevaro::reference {

namespace {

using nlohmann::json;

// Empty for a missing or blank key as well as for a value integer_value rejects, so callers can't
// tell "no id" from "not an id". The dereference relies on is_blank being true for the null
// pointer of a missing key.
std::optional<std::int64_t> id_in(const json& record, const char* key) {
  const json* value = http::find_key(record, key);
  if (is_blank(value)) return std::nullopt;
  return integer_value(*value);
}

// "" as JSON text.
constexpr std::string_view kEmptyText = "\"\"";

// id_in for a record read as stored text.
std::optional<std::int64_t> id_in_text(const store::DocumentText& doc, const char* key) {
  // An empty view means the key is absent: a stored empty string would still have its two quote
  // characters.
  std::string_view raw = doc.value_in_either_case(key);
  if (raw.empty()) return std::nullopt;
  // Parsed without exceptions: damaged text comes back as a discarded value and ends as "no id",
  // so one bad record can't abort a whole list.
  json value = json::parse(raw, nullptr, false);
  if (value.is_discarded() || is_blank(&value)) return std::nullopt;
  return integer_value(value);
}

// A missing or non-text name becomes "", so callers can use the result without a check.
std::string employee_name(const json& employee) {
  const json* name = http::find_key(employee, "name");
  return name && name->is_string() ? name->get<std::string>() : "";
}

// "1 клієнта", "2 клієнтів", "21 клієнта": the genitive after "менеджером".
std::string clients_count(std::int64_t n) {
  // The last digit decides, except for 11: 21 gives 21 % 10 == 1 and 21 % 100 == 21, so singular;
  // 11 and 111 both leave 11 after % 100, so plural.
  bool singular = n % 10 == 1 && n % 100 != 11;
  return std::to_string(n) + (singular ? " клієнта" : " клієнтів");
}

// Shared by working and calculated dies, each of which copies it into its own collection. A field
// added here appears in both; one that belongs to a single kind of die is pushed onto that copy.
const std::vector<Field> kDieFields = {
    {"name", Kind::Text, true, "Вкажіть найменування штанця"},
    {"z", Kind::Integer, true, "Z (зуби) має бути цілим числом"},
    {"lengthRepeat", Kind::Number, true, "Довжина по рапорту має бути числом"},
    {"heightFormat", Kind::Number, true, "Висота по формату має бути числом"},
    {"labelsAround", Kind::Integer, false, "Етикеток по рапорту має бути цілим числом"},
    {"labelsAcross", Kind::Integer, false, "Кількість струмків має бути цілим числом"},
    {"gapRepeat", Kind::Number, false, "Зазор по рапорту має бути числом"},
    {"gapFormat", Kind::Number, false, "Зазор по формату має бути числом"},
    {"webWidth", Kind::Number, true, "Ширина матеріалу має бути числом"},
    {"orderName", Kind::Text, false, "Примітка має бути текстом"},
};

// Besides its document a client has two columns derived from it, manager_id and name_key.
// after_write keeps them in step; the employee delete rule and client_named read them.
Collection make_clients() {
  Collection c;
  c.path = "/api/Clients";
  c.table = "clients";
  c.fields = {
      {"name", Kind::Text, true, "Вкажіть назву компанії"},
      {"clientCode", Kind::Integer, false, "Код клієнта має бути цілим числом"},
      {"contactPerson", Kind::Text, false, "Контактна особа має бути текстом"},
      {"phone", Kind::Text, false, "Телефон має бути текстом"},
      {"email", Kind::Text, false, "Email має бути текстом"},
      {"address", Kind::Text, false, "Адреса має бути текстом"},
      {"managerId", Kind::RecordId, false, "Менеджер має бути вказаний номером співробітника"},
  };
  // Worked out from the employee records by decorate and list_members below, so a renamed employee
  // shows up without rewriting any client.
  c.answer_only = {"managerName"};
  c.in_use_message = "На клієнта посилаються інші записи; його не можна видалити";
  // A client without a manager passes; an id has to match an employee that exists now. employees()
  // is called when a record is checked, so building this collection doesn't build that one.
  c.check = [](store::Connection& db, const json& record) -> std::optional<std::string> {
    auto manager = id_in(record, "managerId");
    if (manager && !employees().documents().get(db, *manager)) {
      return "Відповідального менеджера не знайдено серед співробітників";
    }
    return std::nullopt;
  };
  c.after_write = [](store::Tx& tx, std::int64_t id, const json& sent) {
    // manager_id is what the employee delete rule counts, so it has to be written in the same
    // transaction as the client. The keys are normalised first because client_name_key looks for
    // exactly "name", whatever case the sender used.
    tx.run("UPDATE clients SET manager_id = ?, name_key = ? WHERE id = ?", id_in(sent, "managerId"),
           client_name_key(common::normalise_keys(sent)), id);
  };
  // A record or two (a read, a create, an edit) looks up its own manager only.
  c.decorate = [](store::Connection& db, std::vector<json>& records, bool) {
    // One lookup per distinct manager: three records with managers 7, 7 and 9 read two employees.
    std::map<std::int64_t, std::string> names;
    for (auto& r : records) {
      auto manager = id_in(r, "managerId");
      if (manager && !names.count(*manager)) {
        auto e = employees().documents().get(db, *manager);
        // A manager that no longer exists is remembered as "" too, so the count test above also
        // spares a second search for it.
        names[*manager] = e ? employee_name(*e) : "";
      }
      // Set on each record, with "" for no manager, so the key is present in the answer either
      // way.
      r["managerName"] = manager ? names[*manager] : "";
    }
  };
  // The list shows names that come from this table, so its content depends on employees as well as
  // on clients.
  c.list_sources = {"employees"};
  // The list's counterpart of decorate: it yields the same managerName, but as ready JSON text to
  // go beside the stored text, without parsing each client into a json value.
  c.list_members = [](store::Connection& db) -> store::DocumentCollection::ListMembers {
    // Held by shared_ptr because the returned function uses the map after this one has returned.
    auto names = std::make_shared<std::map<std::int64_t, std::string>>();
    // Employees are read once, up front, so the per-client step makes no query. Each name is kept
    // already quoted and escaped; invalid UTF-8 is replaced, where a plain dump would throw.
    for (const auto& e : employees().documents().list(db)) {
      (*names)[e["id"].get<std::int64_t>()] =
          json(employee_name(e)).dump(-1, ' ', false, json::error_handler_t::replace);
    }
    // The members pushed here are views into the shared map or into a constant. They stay valid
    // only while this function, or a copy of it, is alive and the map is left unchanged.
    return [names](std::int64_t, const store::DocumentText& doc, std::vector<store::Member>& m) {
      auto manager = id_in_text(doc, "managerId");
      auto it = manager ? names->find(*manager) : names->end();
      // No manager, an unreadable id and an unknown employee all end at names->end() and give the
      // JSON text "", matching what decorate answers.
      m.push_back({"managerName", it == names->end() ? kEmptyText : std::string_view(it->second)});
    };
  };
  return c;
}

// The one slot that set_material_figures fills and the materials hooks read. It is empty until
// then, so each use tests it before calling. Being a function's static, it is constructed on first
// use, whichever caller comes first.
MaterialFigures& material_figures() {
  static MaterialFigures fill;
  return fill;
}

// Stock figures aren't computed here: decorate and before_delete both pass records through the
// installed function, so the balance shown and the balance that blocks a delete come from the same
// sums.
Collection make_materials() {
  Collection c;
  c.path = "/api/Materials";
  c.table = "materials";
  c.fields = {
      {"name", Kind::Text, true, "Вкажіть назву матеріалу"},
      {"category", Kind::Text, true, "Вкажіть категорію матеріалу"},
      {"subCategory", Kind::Text, false, "Підкатегорія має бути текстом"},
      {"unit", Kind::Text, false, "Одиниця виміру має бути текстом"},
      {"currency", Kind::Text, false, "Валюта має бути UAH, USD або EUR"},
      {"originalPrice", Kind::Number, false, "Ціна має бути числом"},
      {"pricePerUnit", Kind::Number, false, "Ціна за одиницю (грн) має бути числом"},
      {"minQuantity", Kind::Number, false, "Мінімальний залишок має бути числом"},
      // Micrometres in the catalogue, kg per m² in the warehouse's sums: a
      // number either way.
      {"thickness", Kind::Number, false, "Товщина має бути числом"},
      {"density", Kind::Number, false, "Щільність має бути числом"},
      {"width", Kind::Number, false, "Ширина має бути числом"},
      {"quantity", Kind::Number, false, "Кількість має бути числом"},
      {"averagePrice", Kind::Number, false, "Середня ціна має бути числом"},
      {"supplierId", Kind::RecordId, false, "Постачальник має бути вказаний номером"},
  };
  c.in_use_message = "На матеріал посилаються складські записи; його не можна видалити";
  c.decorate = [](store::Connection& db, std::vector<json>& records, bool) {
    // With no function installed the records go out as they were stored.
    if (material_figures()) material_figures()(db, records);
  };
  // What the warehouse's figures are replayed from.
  c.list_sources = {"stock_history", "stock_reservations"};
  // A blank currency is allowed. A value that isn't text turns into "" and is refused with the
  // rest. The comparison is case-sensitive, so "USD" passes and "usd" doesn't. The record is only
  // read, so the trimmed code isn't written back.
  c.check = [](store::Connection&, const json& record) -> std::optional<std::string> {
    const json* currency = http::find_key(record, "currency");
    if (is_blank(currency)) return std::nullopt;
    std::string code = http::trim(currency->is_string() ? currency->get<std::string>() : "");
    if (code != "UAH" && code != "USD" && code != "EUR") return "Валюта має бути UAH, USD або EUR";
    return std::nullopt;
  };
  c.before_delete = [](store::Tx& tx, std::int64_t id) -> std::optional<http::Response> {
    // materials() may be called here because this body runs after the collection is built. Calling
    // it directly from make_materials would re-enter the initialisation of the same static.
    auto record = materials().documents().get(tx, id);
    if (record && material_figures()) {
      // The balance the warehouse computes, not a figure a card once carried.
      std::vector<json> one{*record};
      material_figures()(tx, one);
      record = one.front();
    }
    // A record that isn't there has no quantity and so no balance; this hook then raises no
    // objection.
    const json* quantity = record ? http::find_key(*record, "quantity") : nullptr;
    auto balance = quantity ? number_value(*quantity) : std::nullopt;
    // The tolerance ignores what floating-point sums leave behind: 0.1 + 0.2 - 0.3 gives about
    // 5.6e-17, which counts as empty, while 0.5 is refused. A negative balance doesn't block the
    // delete.
    if (balance && *balance > 1e-9) {
      return http::text(409, "Матеріал має залишок на складі і не може бути видалений");
    }
    return std::nullopt;
  };
  return c;
}

// No hooks are set: the field list is all that this collection adds.
Collection make_aniloxes() {
  Collection c;
  c.path = "/api/Aniloxes";
  c.table = "aniloxes";
  c.fields = {
      {"lineature", Kind::Integer, true, "Лініатура має бути цілим числом"},
      {"volume", Kind::Number, true, "Об'єм має бути числом"},
      {"quantity", Kind::Integer, true, "Кількість анілоксів має бути цілим числом"},
      {"comment", Kind::Text, false, "Коментар має бути текстом"},
  };
  return c;
}

Collection make_raports() {
  Collection c;
  c.path = "/api/Raports";
  c.table = "raports";
  c.fields = {
      {"z", Kind::PositiveInteger, true, "Кількість зубів (z) має бути цілим числом більше нуля"},
      {"repeatLength", Kind::Number, false, "Довжина рапорту має бути числом"},
  };
  // Supplies a length only where none was given, so a measured repeat that was sent is kept.
  // Without a usable z the record is left as it is.
  c.fill = [](json& record) {
    // Gears of 1/8" circular pitch: one tooth is 3.175 mm of circumference.
    if (!is_blank(http::find_key(record, "repeatLength"))) return;
    auto z = id_in(record, "z");
    // Multiplying by 3175 keeps the product a whole number, and the single division comes last, so
    // no error builds up: z = 88 gives 279400 / 1000 = 279.4.
    if (z) record["repeatLength"] = std::round(static_cast<double>(*z) * 3175.0) / 1000.0;
  };
  return c;
}

Collection make_employees() {
  Collection c;
  c.path = "/api/Employees";
  c.table = "employees";
  c.fields = {
      {"name", Kind::Text, true, "Вкажіть ПІБ співробітника"},
      {"position", Kind::Text, false, "Посада має бути текстом"},
      {"phone", Kind::Text, false, "Телефон має бути текстом"},
      {"email", Kind::Text, false, "Email має бути текстом"},
      {"hourlyRate", Kind::Number, true, "Погодинна ставка має бути числом"},
  };
  c.in_use_message = "На співробітника посилаються інші записи; його не можна видалити";
  // Counts through clients.manager_id, the column the clients' after_write maintains, so no client
  // document is parsed. Running in the delete's own transaction keeps the count and the delete
  // consistent.
  c.before_delete = [](store::Tx& tx, std::int64_t id) -> std::optional<http::Response> {
    auto s = tx.query("SELECT COUNT(*) FROM clients WHERE manager_id = ?", id);
    std::int64_t managed = s.step() ? s.integer(0) : 0;
    if (managed == 0) return std::nullopt;
    // The count goes into the sentence through clients_count, which picks the matching noun form:
    // 1 gives "1 клієнта", 5 gives "5 клієнтів".
    return http::text(409, "Співробітник є менеджером " + clients_count(managed) +
                               ". Спочатку призначте їм іншого менеджера.");
  };
  return c;
}

Collection make_machine_profiles() {
  Collection c;
  c.path = "/api/MachineProfiles";
  c.table = "machine_profiles";
  c.fields = {
      {"machineName", Kind::Text, true, "Вкажіть назву обладнання"},
      {"category", Kind::Text, false, "Категорія має бути текстом"},
      {"maxColors", Kind::Integer, false, "Макс. кольорів має бути цілим числом"},
      {"printSpeedMMin", Kind::Integer, false, "Швидкість друку має бути цілим числом"},
      {"baseSetupTimeMin", Kind::Integer, false, "Базова приладка має бути цілим числом"},
      {"setupTimePerColorMin", Kind::Integer, false, "Приладка на колір має бути цілим числом"},
      {"setupMetersPerColor", Kind::Integer, false, "Приладка (м.п.) має бути цілим числом"},
      {"rollChangeMeters", Kind::Integer, false, "Зміна рулону (м.п.) має бути цілим числом"},
      {"idlePowerKw", Kind::Number, false, "Потужність простою має бути числом"},
      {"lampPowerKw", Kind::Number, false, "Потужність УФ-лампи має бути числом"},
      {"orthotecPowerKw", Kind::Number, false, "Потужність Orthotec має бути числом"},
      {"slitterPowerKw", Kind::Number, false, "Потужність порізки має бути числом"},
      {"orthotecCongreveStrokes", Kind::Integer, false, "Такти «Конгрев» мають бути цілим числом"},
      {"orthotecCongreveSetupMin", Kind::Integer, false,
       "Приладка «Конгрев» має бути цілим числом"},
      {"orthotecScreenStrokes", Kind::Integer, false, "Такти «Трафарет» мають бути цілим числом"},
      {"orthotecScreenSetupMin", Kind::Integer, false, "Приладка «Трафарет» має бути цілим числом"},
      {"orthotecHotStampingStrokes", Kind::Integer, false,
       "Такти «Гаряча фольга» мають бути цілим числом"},
      {"orthotecHotStampingSetupMin", Kind::Integer, false,
       "Приладка «Гаряча фольга» має бути цілим числом"},
      {"slitterLimit1", Kind::Integer, false, "Межа 1 має бути цілим числом"},
      {"slitterSpeed1", Kind::Integer, false, "Швидкість 1 має бути цілим числом"},
      {"slitterLimit2", Kind::Integer, false, "Межа 2 має бути цілим числом"},
      {"slitterSpeed2", Kind::Integer, false, "Швидкість 2 має бути цілим числом"},
      {"slitterSpeed3", Kind::Integer, false, "Швидкість 3 має бути цілим числом"},
      {"slitterRollChangeMin", Kind::Integer, false, "Час зміни рулону має бути цілим числом"},
      {"euroRate", Kind::Number, false, "Курс євро має бути числом"},
      {"useManualEuroRate", Kind::Flag, false, "Ознака ручного курсу має бути true або false"},
      {"clichePriceCm2", Kind::Number, false, "Ціна кліше має бути числом"},
      {"electricityPriceKwh", Kind::Number, false, "Ціна електрики має бути числом"},
  };
  c.before_delete = [](store::Tx&, std::int64_t id) -> std::optional<http::Response> {
    // One profile can't be deleted whatever refers to it. The refusal spells out the number 1, so
    // its text has to be changed along with kFinanceProfileId.
    if (id != kFinanceProfileId) return std::nullopt;
    return http::text(409, "Профіль 1 містить фінансові константи і не може бути видалений");
  };
  return c;
}

// Reads ids alone, so asking which dies have a drawing doesn't load the drawings. A NULL image
// fails the comparison just as '' does and counts as none.
std::set<std::int64_t> ids_with_image(store::Connection& db) {
  std::set<std::int64_t> out;
  auto s = db.query("SELECT id FROM working_dies WHERE image <> ''");
  while (s.step()) out.insert(s.integer(0));
  return out;
}

Collection make_working_dies() {
  Collection c;
  c.path = "/api/WorkingDies";
  c.table = "working_dies";
  c.fields = kDieFields;
  // Added to this collection's copy of the shared fields, so calculated dies don't get a drawing
  // field.
  c.fields.push_back({"imageBase64", Kind::Text, false, "Креслення має бути текстом"});
  // The drawing lives in its own column, so lists never read it.
  c.answer_only = {"imageBase64"};
  c.body_limit = kDrawingBodyLimit;  // a drawing as Base64 of a PDF or photo
  c.check = [](store::Connection&, const json& record) -> std::optional<std::string> {
    const json* image = http::find_key(record, "imageBase64");
    // A missing key or null has no text to judge and passes here; after_write tells the two apart.
    if (!image || !image->is_string()) return std::nullopt;
    return check_drawing(image->get<std::string>());
  };
  c.after_write = [](store::Tx& tx, std::int64_t id, const json& sent) {
    const json* image = http::find_key(sent, "imageBase64");
    // "HAS_IMAGE" is the list's stand-in, sent back by an edit that started
    // from a list row; like a missing key it keeps the stored drawing.
    if (!image || (image->is_string() && image->get<std::string>() == kHasImage)) return;
    std::string text = image->is_string() ? http::trim(image->get<std::string>()) : "";
    tx.run("UPDATE working_dies SET image = ? WHERE id = ?", text, id);
  };
  // full decides between the drawing itself, at one query per record, and a mere sign that there
  // is one.
  c.decorate = [](store::Connection& db, std::vector<json>& records, bool full) {
    if (full) {
      for (auto& r : records) {
        auto s =
            db.query("SELECT image FROM working_dies WHERE id = ?", r["id"].get<std::int64_t>());
        // Overwrites whatever the document held under this key; a row that can't be found gives
        // "".
        r["imageBase64"] = s.step() ? s.text(0) : "";
      }
      return;
    }
    // One query serves the whole batch, and membership in the set then answers for each record.
    auto with_image = ids_with_image(db);
    for (auto& r : records) {
      r["imageBase64"] = with_image.count(r["id"].get<std::int64_t>()) ? kHasImage : "";
    }
  };
  c.list_members = [](store::Connection& db) -> store::DocumentCollection::ListMembers {
    // Taken once when the list starts and shared with the returned function, which outlives this
    // call.
    auto with_image = std::make_shared<std::set<std::int64_t>>(ids_with_image(db));
    return
        [with_image](std::int64_t id, const store::DocumentText&, std::vector<store::Member>& m) {
          // Static because the member holds only a view of it. The dump adds the quotes, since
          // list members are JSON text and not plain strings.
          static const std::string has_image = json(kHasImage).dump();
          m.push_back(
              {"imageBase64", with_image->count(id) ? std::string_view(has_image) : kEmptyText});
        };
  };
  return c;
}

// Same sizes as a working die, but with no drawing and no hooks.
Collection make_calculated_dies() {
  Collection c;
  c.path = "/api/CalculatedDies";
  c.table = "calculated_dies";
  c.fields = kDieFields;
  return c;
}

}  // namespace

// Looks for exactly "name", so a record with other key casing has to go through normalise_keys
// first. A missing or non-text name gives "", which client_named refuses to search for.
std::string client_name_key(const json& record) {
  auto name = record.find("name");
  if (name == record.end() || !name->is_string()) return {};
  return common::match_key(name->get<std::string>());
}

// Finds a client whose name has the same match_key form as the given one. If several do, the
// lowest id wins through the ORDER BY.
std::optional<json> client_named(store::Connection& db, const std::string& name) {
  std::string wanted = common::match_key(name);
  // Without this test an empty name would match clients stored with an empty key.
  if (wanted.empty()) return std::nullopt;
  // A row not keyed yet is a candidate too; each is checked on its stored
  // name, so the answer never rests on the kept form alone.
  auto s = db.query(
      "SELECT id, doc FROM clients WHERE name_key = ? OR name_key IS NULL ORDER BY id", wanted);
  while (s.step()) {
    json doc = json::parse(s.text(1), nullptr, false);
    // Skips damaged documents, rows whose kept key no longer fits their name, and unkeyed rows
    // with another name.
    if (doc.is_discarded() || !doc.is_object() || client_name_key(doc) != wanted) continue;
    // The id comes from the row, so the caller gets the right one whatever the document says.
    doc["id"] = s.integer(0);
    return doc;
  }
  return std::nullopt;
}

// Fills name_key for rows that still have NULL there. Until it has run, client_named has to parse
// each of those rows on every search.
void key_client_names(store::Store& store) {
  // A cheap read first, so a database whose rows are all keyed starts no write transaction.
  bool unkeyed = store.read([](store::Connection& db) {
    return db.query("SELECT 1 FROM clients WHERE name_key IS NULL LIMIT 1").step();
  });
  if (!unkeyed) return;
  store.write([](store::Tx& tx) {
    // Keys are gathered before anything is updated. The inner block ends the SELECT first, so the
    // loop doesn't walk rows whose name_key is being changed under it.
    std::vector<std::pair<std::int64_t, std::string>> keys;
    {
      auto s = tx.query("SELECT id, doc FROM clients WHERE name_key IS NULL");
      while (s.step()) {
        json doc = json::parse(s.text(1), nullptr, false);
        // A damaged document gets "" and not NULL. It then counts as keyed, so later runs skip it,
        // and client_named can't match it because it doesn't search for an empty key.
        keys.emplace_back(s.integer(0), doc.is_object() ? client_name_key(doc) : std::string());
      }
    }
    for (const auto& [id, key] : keys)
      tx.run("UPDATE clients SET name_key = ? WHERE id = ?", key, id);
  });
}

void set_material_figures(MaterialFigures fill) {
  // Every server of the process installs the same function: the first wins,
  // so a server already answering never sees it replaced under it.
  if (!material_figures()) material_figures() = std::move(fill);
}

// This accessor and those below build their collection on the first call, once even when threads
// race, and return a reference that stays valid until the process exits. Hooks can therefore call
// one another's collections without an order of construction to keep.
const Collection& clients() {
  static const Collection c = make_clients();
  return c;
}
const Collection& materials() {
  static const Collection c = make_materials();
  return c;
}
const Collection& aniloxes() {
  static const Collection c = make_aniloxes();
  return c;
}
const Collection& raports() {
  static const Collection c = make_raports();
  return c;
}
const Collection& employees() {
  static const Collection c = make_employees();
  return c;
}
const Collection& machine_profiles() {
  static const Collection c = make_machine_profiles();
  return c;
}
const Collection& working_dies() {
  static const Collection c = make_working_dies();
  return c;
}
const Collection& calculated_dies() {
  static const Collection c = make_calculated_dies();
  return c;
}

}  // namespace tevaro::reference
