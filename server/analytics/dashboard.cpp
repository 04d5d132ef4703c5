/*
 * Builds the dashboard's JSON answer for the current shift from the finish facts of printing, the
 * machine profiles and the open orders, all within one read of the store. Profiles come first,
 * because they create the machine entries. Each open order is then matched by its status to a
 * stage and attached to a machine, as the running job or in the queue. A last pass turns every
 * machine into a card and lays its jobs end to end as chart bars. Shift limits are found in plant
 * time but compared as Unix seconds.
 */
#include "server/analytics/dashboard.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "common/order_status.hpp"
#include "common/text.hpp"
#include "server/analytics/figures.hpp"
#include "server/orders/order_rows.hpp"
#include "server/reference/family.hpp"
#include "server/stock/ledger.hpp"

namespace tevaro::analytics {

namespace {

namespace st = common::status;
using nlohmann::json;

// A key that is missing, null or of another type reads as an empty string. Calling get on the
// wrong type would throw and cost the whole answer.
std::string text(const json& doc, const char* key) {
  auto it = doc.find(key);
  return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Likewise 0 for anything that is not a JSON number, including a number stored as text.
double number(const json& doc, const char* key) {
  auto it = doc.find(key);
  return it != doc.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Machine names and categories are compared in this form, so " Press A" in an order finds the
// profile "press a".
std::string key_of(std::string_view name) {
  return common::lower(common::trim(name));
}

// The start of the shift that holds `now`, in Unix seconds.
std::int64_t shift_start(const orders::PlantTime& time, std::int64_t now) {
  // With the offset added, whole multiples of 86400 fall on the plant's midnight, and plain
  // arithmetic gives the local time of day.
  std::int64_t local = now + time.offset_at(now);
  // The second modulo keeps the remainder between 0 and 86399 even for a negative time, where %
  // alone would give a negative one.
  std::int64_t midnight = local - ((local % 86400) + 86400) % 86400;
  std::int64_t into = local - midnight;
  std::int64_t start_local;
  if (into >= kNightShiftHour * 3600) {
    start_local = midnight + kNightShiftHour * 3600;
  } else if (into >= kDayShiftHour * 3600) {
    start_local = midnight + kDayShiftHour * 3600;
  } else {
    // Before 06:00 the shift is the one that began the evening before: at 03:00 the start is
    // midnight − 24 h + 16 h, yesterday at 16:00.
    start_local = midnight - 86400 + kNightShiftHour * 3600;
  }
  return start_local - time.offset_at(now);
}

struct Machine {
  std::string name;
  std::string stage;  // print, post, slit
  // Empty when the profile has no positive speed or the press has no profile; answered as null.
  std::optional<double> speed;
  json running;  // the order in progress, or null
  std::vector<json> queue;
};

// Ties a stage to its two order statuses and to the document keys that hold its start time, queue
// position and estimated minutes, so one loop can serve the three stages.
struct StageNames {
  const char* stage;
  std::string_view plan, active;
  const char* start_key;
  const char* queue_key;
  const char* minutes_key;
};
// The order matters: the card pass below picks the rows by position, 0 for print, 1 for post and 2
// for slit.
const StageNames kStages[] = {
    {"print", st::kPrintPlan, st::kPrinting, "printStartTime", "printQueueIndex",
     "estimatedPrintMinutes"},
    {"post", st::kPostPlan, st::kInPost, "postStartTime", "postQueueIndex", "estimatedPostMinutes"},
    {"slit", st::kSlitPlan, st::kSlitting, "slitStartTime", "slitQueueIndex",
     "estimatedSlitMinutes"},
};

// The list is JSON text inside the order. Parsing runs without exceptions, so missing or broken
// text gives an empty result. Entries without a name are passed over: names A, none and B become
// "A, B".
std::string material_names(const json& doc) {
  json list = json::parse(text(doc, "materialsJson"), nullptr, false);
  std::string out;
  if (!list.is_array()) return out;
  for (const auto& m : list) {
    std::string name = m.is_object() ? m.value("materialName", std::string()) : std::string();
    if (name.empty()) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

// Adds up the print metres finished from `from` up to but not including `to`. `any` is set once a
// run is found, which lets the caller tell no runs from runs of 0 metres; it is not reset here, so
// the caller passes it in as false.
double printed_between(store::Connection& db, std::int64_t from, std::int64_t to, bool& any) {
  // Stored finish times carry the plant's offset; a day before `from` as
  // text is a safe lower bound, the rest is compared as instants.
  Date bound = Date::from_days(from / 86400 - 1);
  auto s = db.query(
      "SELECT finished_at, fact_meters FROM order_stage_facts WHERE stage = 'print' AND "
      "finished_at >= ? AND fact_meters IS NOT NULL",
      bound.iso());
  double sum = 0;
  while (s.step()) {
    auto at = unix_seconds(json(s.text(0)));
    // A finish exactly at a shift change belongs to the new shift alone, because the upper limit
    // is excluded. Times that cannot be read are skipped.
    if (!at || *at < from || *at >= to) continue;
    sum += s.real(1);
    any = true;
  }
  return sum;
}

}  // namespace

http::Response dashboard(store::Store& store, Clock& clock, const orders::PlantTime& time,
                         http::Request&) {
  // Read once, so the shift limits, the metres and the bars of one answer refer to the same
  // moment.
  std::int64_t now = clock.unix_seconds();
  std::int64_t start = shift_start(time, now);
  return store.read([&](store::Connection& db) {
    json out = json::object();
    out["shiftStart"] = time.iso_at(start);
    std::int64_t local_start = start + time.offset_at(start);
    out["shiftStartHour"] = static_cast<int>((local_start % 86400) / 3600);
    out["now"] = time.iso_at(now);
    double now_hours = static_cast<double>(now - start) / 3600.0;
    // Keeps counting past midnight: at 02:00 in the night shift it is 16 + 10 = 26, on the same
    // scale as the bars.
    out["nowHour"] = static_cast<double>(out["shiftStartHour"].get<int>()) + now_hours;

    bool this_any = false, previous_any = false;
    // The upper limit is excluded, so + 1 is needed to count a run that finished in this very
    // second.
    double printed = printed_between(db, start, now + 1, this_any);
    // One second before this shift lies in the previous one: from 06:00 it goes back to 05:59:59,
    // whose shift began at 16:00 the day before.
    std::int64_t previous_start = shift_start(time, start - 1);
    double previous = printed_between(db, previous_start, start, previous_any);
    out["printedMeters"] = this_any ? json(stock::rounded(printed, 1)) : json(nullptr);
    out["previousShiftMeters"] = previous_any ? json(stock::rounded(previous, 1)) : json(nullptr);

    // Machines: the presses, the finishing machine and the slitter of the
    // machine profiles, plus any press an order names that has no profile.
    std::vector<Machine> machines;
    // Holds positions rather than pointers, because the vector may move its elements as it grows.
    std::map<std::string, std::size_t> press_index;
    std::optional<std::size_t> post, slit;
    for (const auto& p : reference::machine_profiles().documents().list(db)) {
      std::string name = stock::text_of(p, "machineName");
      std::string category = key_of(stock::text_of(p, "category"));
      double speed = stock::number_of(p, "printSpeedMMin");
      // The category is recognised by a fragment of its lower-case text. The order of the tests
      // decides when several fit: a category with both "пост" and "друк" counts as finishing, not
      // as a press.
      if (category.find("пост") != std::string::npos) {
        // The index is taken before the push, so it is the position of the new entry. Just the
        // first finishing profile is used, and the same holds for the slitter.
        if (!post) post = machines.size(), machines.push_back({name, "post", std::nullopt, {}, {}});
      } else if (category.find("поріз") != std::string::npos) {
        if (!slit) slit = machines.size(), machines.push_back({name, "slit", std::nullopt, {}, {}});
      } else if (category.find("друк") != std::string::npos) {
        press_index[key_of(name)] = machines.size();
        machines.push_back(
            {name, "print", speed > 0 ? std::optional(speed) : std::nullopt, {}, {}});
      }
    }

    auto working = db.query(
        "SELECT id, doc FROM orders WHERE is_template = 0 AND status NOT IN (?, ?, ?, ?, ?, ?)",
        st::kRejected, st::kArchive, st::kDone, st::kCompleted, st::kShipped, st::kTemplate);
    int active = 0, queued = 0, open = 0, approved = 0;
    while (working.step()) {
      json doc = json::parse(working.text(1), nullptr, false);
      if (!doc.is_object()) continue;
      doc["id"] = working.integer(0);
      // Counts every readable open order, planned or not; this is the base of the approval share.
      ++open;
      if (doc.value("isPrepressApproved", false)) ++approved;
      std::string status = orders::status_of(doc);
      for (const auto& s : kStages) {
        bool running = status == s.active, planned = status == s.plan;
        if (!running && !planned) continue;
        // Counted before a machine is looked for, so a planned order without a press is in
        // queuedOrders though no card or bar shows it.
        running ? ++active : ++queued;
        std::optional<std::size_t> at;
        if (std::string(s.stage) == "post") {
          at = post;
        } else if (std::string(s.stage) == "slit") {
          at = slit;
        } else {
          std::string machine = text(doc, "printMachine");
          if (common::trim(machine).empty()) continue;  // not placed on a press yet
          auto it = press_index.find(key_of(machine));
          if (it == press_index.end()) {
            // A press without a profile gets an entry on first sight, and later orders naming it
            // find the same one.
            it = press_index.emplace(key_of(machine), machines.size()).first;
            machines.push_back({machine, "print", std::nullopt, {}, {}});
          }
          at = it->second;
        }
        if (!at) continue;
        Machine& m = machines[*at];
        // A machine shows one running job. A further order in progress on it joins the queue along
        // with the planned ones.
        if (running && m.running.is_null()) {
          m.running = doc;
        } else {
          m.queue.push_back(doc);
        }
      }
    }
    out["activeOrders"] = active;
    out["queuedOrders"] = queued;
    // Null without open orders, which also avoids dividing by zero.
    out["approvedLayoutsPercent"] =
        open ? json(stock::rounded(100.0 * approved / open, 1)) : json(nullptr);
    out["layoutsAwaiting"] = open - approved;

    // Bars in hours after the shift day's midnight (past 24 for the night).
    std::int64_t shift_midnight = start - (local_start % 86400);
    auto hour_at = [&](std::int64_t t) { return static_cast<double>(t - shift_midnight) / 3600.0; };
    json list = json::array(), chart = json::array();
    for (Machine& m : machines) {
      const StageNames& s = m.stage == "print"  ? kStages[0]
                            : m.stage == "post" ? kStages[1]
                                                : kStages[2];
      // A missing queue position reads as 0 and so goes ahead of position 1.
      std::sort(m.queue.begin(), m.queue.end(), [&](const json& a, const json& b) {
        return number(a, s.queue_key) < number(b, s.queue_key);
      });
      json card = {{"name", m.name},
                   {"stage", m.stage},
                   {"state", !m.running.is_null() ? "running"
                             : m.queue.empty()    ? "idle"
                                                  : "ready"},
                   {"speed", m.speed ? json(*m.speed) : json(nullptr)},
                   {"queueLength", m.queue.size()}};
      std::int64_t cursor = now;
      // Adds one bar to the chart and returns its end, which the caller uses as the start of the
      // next bar.
      auto bar = [&](const json& doc, std::int64_t from, const char* state) {
        std::int64_t minutes = static_cast<std::int64_t>(number(doc, s.minutes_key));
        // A missing or zero estimate becomes one minute, so the bar keeps a width and the jobs
        // after it still move on.
        std::int64_t to = from + std::max<std::int64_t>(minutes, 1) * 60;
        chart.push_back({{"machine", m.name},
                         {"orderId", doc["id"]},
                         {"orderNumber", text(doc, "orderNumber")},
                         {"clientName", text(doc, "clientName")},
                         {"orderName", text(doc, "orderName")},
                         {"quantity", number(doc, "quantity")},
                         {"meters", number(doc, "estimatedPrintMeters")},
                         {"start", hour_at(from)},
                         {"end", hour_at(to)},
                         {"startTime", time.iso_at(from)},
                         {"endTime", time.iso_at(to)},
                         {"state", state},
                         {"operator", text(doc, (m.stage + "StartedBy").c_str())},
                         {"speed", m.speed ? json(*m.speed) : json(nullptr)},
                         {"materials", material_names(doc)},
                         {"layoutApproved", doc.value("isPrepressApproved", false)}});
        return to;
      };
      if (!m.running.is_null()) {
        card["orderNumber"] = text(m.running, "orderNumber");
        card["clientName"] = text(m.running, "clientName");
        card["orderName"] = text(m.running, "orderName");
        std::string op = text(m.running, (m.stage + "StartedBy").c_str());
        card["operator"] = op.empty() ? json(nullptr) : json(op);
        auto began = unix_seconds(m.running.value(s.start_key, json()));
        // The queue cannot start in the past. A job begun at 08:00 with 60 planned minutes has a
        // bar ending at 09:00, but if it still runs at 10:00 the next one starts at 10:00. Without
        // a readable start time the bar begins now.
        cursor = std::max(now, bar(m.running, began ? *began : now, "running"));
      } else {
        card["orderNumber"] = nullptr;
        card["operator"] = nullptr;
      }
      for (const json& doc : m.queue) cursor = bar(doc, cursor, "queued");
      list.push_back(std::move(card));
    }
    out["machines"] = std::move(list);
    out["chart"] = std::move(chart);
    return http::json(out);
  });
}

}  // namespace tevaro::analytics
