// The per-order operations: reading, deleting, statuses, approvals, the
// prepress and production edits, queues, the stage actions, reservations.
#include <algorithm>
#include <set>

#include "common/order_status.hpp"
#include "common/text.hpp"
#include "server/http/json_body.hpp"
#include "server/http/list_cache.hpp"
#include "server/http/request_helpers.hpp"
#include "server/orders/hooks.hpp"
#include "server/orders/order_rows.hpp"
#include "server/orders/routes.hpp"
#include "server/orders/transitions.hpp"

namespace tevaro::orders {

namespace {

namespace st = common::status;
using common::Stage;
using common::StageInfo;

std::string key_of(std::string_view k) {
  return std::string(k);
}

// Only these two statuses end a reservation by themselves. The reasons printed, deleted and
// cancelled do not come from a status; the handlers pass them to release directly.
std::optional<ReleaseReason> release_reason_for(std::string_view status) {
  if (status == st::kRejected) return ReleaseReason::rejected;
  if (status == st::kCompleted) return ReleaseReason::completed;
  return std::nullopt;
}

// Ends an order's reservation and tells the hook why. The flag is a column of the row, not a key
// of the document, so save_order neither sees nor restores it. An order that is not reserved
// returns at once, which keeps the hook from running again for a reservation already ended. A
// refusal from the hook becomes a 409 and stops the caller before it saves.
void release(const Env& env, store::Tx& tx, std::int64_t id, const json& doc,
             ReleaseReason reason) {
  if (!is_reserved(tx, id)) return;
  set_reserved(tx, id, false);
  json answered = answer_form(doc);
  OrderEvent e{id, answered};
  e.reason = reason;
  if (auto refusal = env.hooks.reservations_released(tx, e)) throw Refusal{409, *refusal};
}

// Moves the order through one row of the transition table; refuses with both
// statuses named when the row does not allow it.
void move_to(Env& env, store::Tx& tx, std::int64_t id, json& doc, std::string_view action,
             std::string_view to) {
  // Read before the status is overwritten, since the stage loop below needs both ends of the move.
  // A blank stored status counts as new here.
  std::string from = status_of(doc);
  if (!move_allowed(action, from, to)) throw Refusal{409, move_refusal(from, to)};
  doc["orderStatus"] = std::string(to);
  // Filled only when missing or null, so an order that goes to done and later to completed keeps
  // the date of the first of the two.
  if ((to == st::kDone || to == st::kCompleted) &&
      (!doc.contains("completedDate") || doc["completedDate"].is_null()))
    doc["completedDate"] = env.now_iso();
  for (const StageInfo& s : common::kStages) {
    // Back in a stage's ready column: out of that stage's queue.
    if (to == s.waiting_status) doc[key_of(s.queue_key)] = nullptr;
    // Set back from in progress: not started any more (the shop floor reads
    // "started" from the start time).
    if (from == s.active_status && (to == s.plan_status || to == s.waiting_status))
      doc[key_of(s.start_time_key)] = nullptr;
  }
  // Comes after the edits above, so the hook is given the order with its new status and cleared
  // fields.
  if (auto reason = release_reason_for(to)) release(env, tx, id, doc, *reason);
}

// Loads the order of the path, lets `change` edit it, saves it and answers it,
// all in one transaction.
template <class F>
http::Response change_order(Env& env, http::Request& request, F&& change) {
  // An id that cannot be read from the path is answered like an order that does not exist, without
  // opening a transaction.
  auto id = http::path_id(request);
  if (!id) return http::text(404, kOrderNotFound);
  return write_or_refuse(env.store, [&](store::Tx& tx) {
    json doc = load_or_refuse(tx, *id);
    // `change` edits doc in place and may throw a Refusal, in which case the save below is not
    // reached. It need not save the document itself, but row columns outside the document, such as
    // reserved, it has to write through tx.
    change(tx, *id, doc);
    save_order(tx, *id, doc);
    return http::json(answer_form(std::move(doc)));
  });
}

json answer_list(std::vector<json> docs) {
  json out = json::array();
  for (auto& d : docs) out.push_back(answer_form(std::move(d)));
  return out;
}

// The queue position of a stage, 9999 when none (planning's rule for sorting).
std::int64_t position(const json& doc, const StageInfo& s) {
  auto it = doc.find(key_of(s.queue_key));
  // A cleared place is stored as null, not removed, so the test is for a number and not just for
  // the key.
  if (it == doc.end() || !it->is_number()) return 9999;
  return it->get<std::int64_t>();
}

// Orders with equal positions keep the order they came in. Callers sort by id first, so the ones
// without a place, all at 9999, end up last and by id.
void sort_by_queue(std::vector<json>& docs, const StageInfo& s) {
  std::stable_sort(docs.begin(), docs.end(),
                   [&](const json& a, const json& b) { return position(a, s) < position(b, s); });
}

// A request body that may be empty (the shop floor's finish-post sends none).
json object_body_or_refuse(const http::Request& request) {
  if (common::trim(request.body).empty()) return json::object();
  // With exceptions switched off, malformed text comes back as a discarded value and is refused
  // below together with arrays and bare values.
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object())
    throw Refusal{400, "Тіло запиту має бути JSON-об'єктом"};
  return body;
}

// Numbers only: 120 gives 120.0, while the text "120", null or a missing key gives nullopt. The
// full body is still stored next to these two figures, so nothing sent is lost.
std::optional<double> fact_number(const json& body, std::string_view key) {
  const json* v = http::find_key(body, key);
  if (v && v->is_number()) return v->get<double>();
  return std::nullopt;
}

// ------------------------------------------------------------ handlers

http::Response list_all(Env& env, http::Request& request) {
  static const http::KeptList list{"/api/CalculatedOrders", {"orders"}};
  return env.store.read([&](store::Connection& db) {
    return http::list_answer(db, request, list, kept_order_list());
  });
}

http::Response read_one(Env& env, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, kOrderNotFound);
  return env.store.read([&](store::Connection& db) {
    auto doc = load_order(db, *id);
    if (!doc) return http::text(404, kOrderNotFound);
    return http::json(answer_form(std::move(*doc)));
  });
}

http::Response delete_order(Env& env, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, kOrderNotFound);
  return write_or_refuse(env.store, [&](store::Tx& tx) {
    json doc = load_or_refuse(tx, *id);
    // Must run before the order's row is deleted: release reads the reserved flag from that row,
    // and with the row gone it would take the order as not reserved and skip the hook.
    release(env, tx, *id, doc, ReleaseReason::deleted);
    // The mockups and stage facts refer to the order by its id, so they go first and none is left
    // pointing at a deleted order. The handed-out base numbers are not touched.
    tx.run("DELETE FROM order_mockups WHERE order_id = ?", *id);
    tx.run("DELETE FROM order_stage_facts WHERE order_id = ?", *id);
    tx.run("DELETE FROM orders WHERE id = ?", *id);
    return http::no_content();
  });
}

http::Response set_status(Env& env, http::Request& request) {
  std::string to(common::trim(request.query_value("status").value_or("")));
  if (to.empty()) return http::text(400, "Вкажіть новий статус замовлення");
  // This only checks that the status exists. Whether the order may go there from where it stands
  // is decided by move_to, once the order is loaded.
  if (!common::is_status(to)) return http::text(400, "Невідомий статус замовлення: " + to);
  return change_order(env, request, [&](store::Tx& tx, std::int64_t id, json& doc) {
    move_to(env, tx, id, doc, "status", to);
  });
}

http::Response send_to_production(Env& env, http::Request& request) {
  return change_order(env, request, [&](store::Tx& tx, std::int64_t id, json& doc) {
    move_to(env, tx, id, doc, "send-to-production", st::kPrintPlan);
  });
}

http::Response approve(Env& env, http::Request& request) {
  // Trimmed and lowercased, so " Tech " matches "tech". An unknown role is refused before any
  // order is loaded.
  std::string role = http::ascii_lower(common::trim(request.query_value("role").value_or("")));
  const char* flag = role == "tech"     ? "isTechApproved"
                     : role == "fin"    ? "isFinApproved"
                     : role == "supply" ? "isSupplyApproved"
                                        : nullptr;
  if (!flag) return http::text(400, "Невідома роль затвердження: очікується tech або fin");
  return change_order(env, request, [&](store::Tx&, std::int64_t, json& doc) { doc[flag] = true; });
}

http::Response approve_prepress(Env& env, http::Request& request) {
  // A request without a comment stores an empty one, so approving again without it clears the
  // comment of the earlier approval.
  std::string comment(common::trim(request.query_value("comment").value_or("")));
  return change_order(env, request, [&](store::Tx&, std::int64_t, json& doc) {
    doc["isPrepressApproved"] = true;
    doc["prepressComment"] = comment;
  });
}

http::Response set_prepress_files(Env& env, http::Request& request) {
  auto body = http::JsonBody::parse(request);
  if (!body) return body.error();
  static const char* keys[] = {"fileAddressDie", "fileAddressLabel", "fileAddressScreen",
                               "fileAddressEmboss", "fileAddressProtocol"};
  // The new values are gathered and checked before the transaction, so one bad value leaves all
  // five addresses as they were. A key that was not sent is left out and keeps its stored value;
  // null clears it to an empty text.
  json values = json::object();
  for (const char* key : keys) {
    const json* v = body->find(key);
    if (!v) continue;
    if (v->is_null()) {
      values[key] = "";
    } else if (v->is_string()) {
      values[key] = std::string(common::trim(v->get<std::string>()));
    } else {
      return http::text(400, "Адреса файлу має бути текстом");
    }
  }
  return change_order(env, request, [&](store::Tx&, std::int64_t, json& doc) {
    for (const auto& [k, v] : values.items()) doc[k] = v;
  });
}

http::Response set_colors(Env& env, http::Request& request) {
  auto body = http::JsonBody::parse(request);
  if (!body) return body.error();
  const json* v = body->find("colorsJson");
  // The document keeps the list as JSON text, not as an array. An array [1, 2] is written out as
  // "[1,2]"; a string is kept as sent apart from the trimming, once it is shown to parse as an
  // array.
  std::string text;
  if (v && v->is_array()) {
    text = v->dump();
  } else if (v && v->is_string()) {
    text = std::string(common::trim(v->get<std::string>()));
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
      return http::text(400, "Список друкарських секцій має бути JSON-масивом");
  } else {
    return http::text(400, "Передайте список друкарських секцій у полі ColorsJson");
  }
  return change_order(env, request,
                      [&](store::Tx&, std::int64_t, json& doc) { doc["colorsJson"] = text; });
}

http::Response set_envelope(Env& env, http::Request& request) {
  // Each parameter is optional on its own: an absent one leaves its field alone, while one sent
  // empty stores an empty text.
  auto envelope = request.query_value("envelope");
  auto mounting = request.query_value("mounting");
  return change_order(env, request, [&](store::Tx&, std::int64_t, json& doc) {
    if (envelope) doc["clicheEnvelope"] = std::string(common::trim(*envelope));
    if (mounting) doc["mountingNumbers"] = std::string(common::trim(*mounting));
  });
}

http::Response set_machine(Env& env, http::Request& request) {
  std::string machine(common::trim(request.query_value("machine").value_or("")));
  return change_order(env, request, [&](store::Tx&, std::int64_t, json& doc) {
    // An empty name takes the order off its machine. It is stored as null, the same value
    // answer_form gives for a missing machine.
    doc["printMachine"] = machine.empty() ? json(nullptr) : json(machine);
  });
}

http::Response start_stage(Env& env, http::Request& request, const StageInfo& s) {
  return change_order(env, request, [&](store::Tx& tx, std::int64_t id, json& doc) {
    // Goes first because it throws when the order may not start this stage, before a time or a
    // name is written. The start time is set anew at each start; finish_stage later copies it into
    // the stage's facts row.
    move_to(env, tx, id, doc, s.start_action, s.active_status);
    doc[key_of(s.start_time_key)] = env.now_iso();
    // Who started the stage: the dashboard's operator of the machine.
    if (request.user) doc[std::string(s.name) + "StartedBy"] = request.user->name;
  });
}

// Missing or non-numeric minutes count as 0, which next_after reads as "this stage is not needed".
double estimate(const json& doc, const char* key) {
  auto it = doc.find(key);
  return it != doc.end() && it->is_number() ? it->get<double>() : 0;
}

// Chooses where a finished stage sends the order. After print, 15 post minutes lead to waiting for
// post whatever the slit minutes are; 0 post and 30 slit minutes lead to waiting for slit; 0 and 0
// finish the order. Post goes on to slit without looking at the estimate, and the remaining stage
// ends in done.
std::string_view next_after(const StageInfo& s, const json& doc) {
  if (s.stage == Stage::print) {
    if (estimate(doc, "estimatedPostMinutes") > 0) return st::kAwaitingPost;
    if (estimate(doc, "estimatedSlitMinutes") > 0) return st::kAwaitingSlit;
    return st::kDone;
  }
  if (s.stage == Stage::post) return st::kAwaitingSlit;
  return st::kDone;
}

// Closes a stage: moves the order on, keeps the facts both in the document and in
// order_stage_facts, and for print also runs the print hook and ends the reservation. All of it
// happens inside change_order's callback, so the document is saved only after the hooks have
// agreed.
http::Response finish_stage(Env& env, http::Request& request, const StageInfo& s) {
  return change_order(env, request, [&](store::Tx& tx, std::int64_t id, json& doc) {
    // Read before move_to, so a malformed body is refused before the order is changed. An empty
    // body gives an empty object and the stage still finishes.
    json facts = object_body_or_refuse(request);
    move_to(env, tx, id, doc, s.finish_action, next_after(s, doc));
    // Taken once, so the document and the facts row carry the same finish time.
    std::string finished = env.now_iso();
    std::string stage(s.name);
    doc[stage + "Facts"] = facts;
    doc[stage + "FinishTime"] = finished;
    auto started = doc.find(key_of(s.start_time_key));
    // One row per order and stage: a stage that is set back and finished again replaces its
    // earlier facts instead of adding a second row. A start time that is missing or not text is
    // passed as no value.
    tx.run(
        "INSERT INTO order_stage_facts (order_id, stage, started_at, finished_at, fact_meters, "
        "fact_net_meters, facts) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (order_id, stage) DO "
        "UPDATE SET started_at = excluded.started_at, finished_at = excluded.finished_at, "
        "fact_meters = excluded.fact_meters, fact_net_meters = excluded.fact_net_meters, "
        "facts = excluded.facts",
        id, stage,
        started != doc.end() && started->is_string() ? std::optional(started->get<std::string>())
                                                     : std::nullopt,
        finished, fact_number(facts, "FactMeters"), fact_number(facts, "FactNetMeters"),
        facts.dump(-1, ' ', false, json::error_handler_t::replace));
    // print_finished gets the facts exactly as sent and runs before the release; if it refuses,
    // the reservation is not yet touched. The reservation is still there at this point because
    // next_after gives neither rejected nor completed, the two statuses for which move_to
    // releases.
    if (s.stage == Stage::print) {
      json answered = answer_form(doc);
      OrderEvent e{id, answered};
      e.body = &facts;
      if (request.user) e.user_name = request.user->name;
      if (auto refusal = env.hooks.print_finished(tx, e)) throw Refusal{409, *refusal};
      release(env, tx, id, doc, ReleaseReason::printed);
    }
  });
}

struct QueueEntry {
  std::int64_t id;
  std::optional<std::string> status;
};

// Reads the queue body, whose items may be 12, "12" or {"id": 12, "orderStatus": "..."}. The whole
// list is checked before it is returned, so the caller never starts on a list with a bad or
// repeated id.
std::vector<QueueEntry> queue_entries(const http::Request& request) {
  json body = json::parse(request.body, nullptr, false);
  const char* shape = "Черга має бути JSON-масивом ідентифікаторів замовлень";
  if (body.is_discarded() || !body.is_array()) throw Refusal{400, shape};
  std::vector<QueueEntry> out;
  std::set<std::int64_t> seen;
  for (const json& item : body) {
    QueueEntry e{0, std::nullopt};
    const json* id = &item;
    if (item.is_object()) {
      id = http::find_key(item, "id");
      // "status" is looked at only when "orderStatus" is missing or not text. With neither, the
      // entry changes the place alone.
      if (const json* s = http::find_key(item, "orderStatus"); s && s->is_string())
        e.status = s->get<std::string>();
      else if (const json* s2 = http::find_key(item, "status"); s2 && s2->is_string())
        e.status = s2->get<std::string>();
    }
    if (id && id->is_number_integer()) {
      e.id = id->get<std::int64_t>();
    } else if (id && id->is_string()) {
      std::string t(common::trim(id->get<std::string>()));
      // At most 15 digits, so the largest value is 999999999999999 and std::stoll cannot overflow.
      bool digits = !t.empty() && t.size() < 16;
      for (char c : t) digits = digits && c >= '0' && c <= '9';
      if (digits) e.id = std::stoll(t);
    }
    // The id starts at 0, so each unreadable form ends here too: a missing id, a fraction, letters
    // or too many digits, along with zero and negative numbers.
    if (e.id <= 0) throw Refusal{400, shape};
    if (e.status && !common::is_status(*e.status))
      throw Refusal{400, "Невідомий статус замовлення: " + *e.status};
    if (!seen.insert(e.id).second)
      throw Refusal{400, "Замовлення " + std::to_string(e.id) + " двічі в черзі"};
    out.push_back(std::move(e));
  }
  return out;
}

http::Response update_queue(Env& env, http::Request& request) {
  auto stage = common::stage_by_name(request.params["stage"]);
  if (!stage) return http::text(404, "Невідомий етап виробництва: " + request.params["stage"]);
  const StageInfo& s = common::stage_info(*stage);
  return write_or_refuse(env.store, [&](store::Tx& tx) {
    auto entries = queue_entries(request);
    std::set<std::int64_t> listed;
    std::int64_t index = 0;
    // Places count from 0 in the order sent. For the list 5, 8, 9 with 8 deleted, 5 gets 0 and 9
    // gets 2.
    for (const QueueEntry& e : entries) {
      listed.insert(e.id);
      auto doc = load_order(tx, e.id);
      // An order deleted meanwhile drops out; the others keep their places.
      if (!doc) {
        ++index;
        continue;
      }
      // An entry that repeats the stored status skips the transition table, so a plain reorder is
      // not refused. A different status must pass the same "status" rules as set_status, and one
      // refusal ends the whole update.
      if (e.status && *e.status != status_of(*doc))
        move_to(env, tx, e.id, *doc, "status", *e.status);
      (*doc)[key_of(s.queue_key)] = index++;
      save_order(tx, e.id, *doc);
    }
    // The list is the whole queue: a member left out has no place in it.
    std::vector<std::string_view> members = {s.plan_status, s.active_status};
    // Read after the saves above, so orders that have just entered or left these two statuses are
    // counted by their new status. Those without a place are skipped, which spares them a needless
    // write.
    for (auto& doc : load_orders_in(tx, members)) {
      auto id = doc["id"].get<std::int64_t>();
      if (listed.count(id) || position(doc, s) == 9999) continue;
      doc[key_of(s.queue_key)] = nullptr;
      save_order(tx, id, doc);
    }
    return http::no_content();
  });
}

// Answers one flat array, stage after stage, each part sorted by its own stage's queue. An order's
// place in one stage therefore says nothing about its place in another part.
http::Response ready_for_plan(Env& env, http::Request&) {
  return env.store.read([](store::Connection& db) {
    json out = json::array();
    for (const StageInfo& s : common::kStages) {
      std::vector<std::string_view> statuses;
      // Repeated statuses are dropped because load_orders_in runs one query per entry and would
      // return the same orders twice.
      for (auto r : s.ready_statuses)
        if (std::find(statuses.begin(), statuses.end(), r) == statuses.end()) statuses.push_back(r);
      statuses.push_back(s.plan_status);
      statuses.push_back(s.active_status);
      auto docs = load_orders_in(db, statuses);
      // The orders arrive grouped by status, so they are put in id order across the groups first;
      // the stable sort after it then keeps id order among equal places.
      std::sort(docs.begin(), docs.end(),
                [](const json& a, const json& b) { return a["id"] < b["id"]; });
      sort_by_queue(docs, s);
      for (auto& d : docs) out.push_back(answer_form(std::move(d)));
    }
    return http::json(out);
  });
}

// Only planned and running orders, without the ready ones that ready_for_plan adds.
http::Response stage_jobs(Env& env, const StageInfo& s) {
  return env.store.read([&](store::Connection& db) {
    auto docs = load_orders_in(db, {s.plan_status, s.active_status});
    std::sort(docs.begin(), docs.end(),
              [](const json& a, const json& b) { return a["id"] < b["id"]; });
    sort_by_queue(docs, s);
    return http::json(answer_list(std::move(docs)));
  });
}

http::Response reserved_materials(Env& env, http::Request&) {
  return env.store.read([](store::Connection& db) {
    auto s = db.query("SELECT id, doc FROM orders WHERE reserved = 1 ORDER BY id");
    json out = json::array();
    while (s.step()) {
      json doc = json::parse(s.text(1), nullptr, false);
      // A stored text that does not parse still gives an entry, holding the row's id and the
      // defaults, instead of failing the whole list.
      if (!doc.is_object()) doc = json::object();
      doc["id"] = s.integer(0);
      out.push_back(answer_form(std::move(doc)));
    }
    return http::json(out);
  });
}

http::Response cancel_reserve(Env& env, http::Request& request) {
  // For an order that is not reserved, release does nothing and the order is answered as usual, so
  // the call can be repeated.
  return change_order(env, request, [&](store::Tx& tx, std::int64_t id, json& doc) {
    release(env, tx, id, doc, ReleaseReason::cancelled);
  });
}

}  // namespace

void install_operations(http::Router& router, const std::shared_ptr<Env>& env) {
  const std::string base = "/api/CalculatedOrders";
  const std::string one = base + "/{id}";
  auto add = [&](const char* method, const std::string& pattern,
                 http::Response (*handler)(Env&, http::Request&)) {
    // The closure holds its own shared pointer, so the Env lives as long as the route does.
    router.add(method, pattern, [env, handler](http::Request& r) { return handler(*env, r); });
  };
  add("GET", base, list_all);
  add("GET", one, read_one);
  add("DELETE", one, delete_order);
  add("PUT", one + "/status", set_status);
  add("PUT", one + "/send-to-production", send_to_production);
  add("PUT", one + "/approve", approve);
  add("PUT", one + "/approve-prepress", approve_prepress);
  add("PUT", one + "/prepress-files", set_prepress_files);
  add("PUT", one + "/colors", set_colors);
  add("PUT", one + "/prepress", set_envelope);
  add("PUT", one + "/machine", set_machine);
  add("PUT", base + "/update-queue/{stage}", update_queue);
  add("GET", base + "/production/ready-for-plan", ready_for_plan);
  add("GET", base + "/reserved-materials", reserved_materials);
  add("POST", one + "/cancel-reserve", cancel_reserve);
  for (const StageInfo& s : common::kStages) {
    // The address is that of the element in kStages, not of a loop copy, so it stays valid after
    // the loop when the handlers run.
    const StageInfo* stage = &s;
    router.add("GET", base + "/production/" + std::string(s.list_segment),
               [env, stage](http::Request&) { return stage_jobs(*env, *stage); });
    router.add("PUT", one + "/" + std::string(s.start_action),
               [env, stage](http::Request& r) { return start_stage(*env, r, *stage); });
    router.add("PUT", one + "/" + std::string(s.finish_action),
               [env, stage](http::Request& r) { return finish_stage(*env, r, *stage); });
  }
}

}  // namespace tevaro::orders
