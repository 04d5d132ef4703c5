// Render and patch of a large table into the test DOM.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/core/format.hpp"
#include "ui/core/json.hpp"
#include "ui/core/renderer.hpp"
#include "ui/core/testing/harness.hpp"
#include "ui/core/testing/test_dom.hpp"
#include "ui/directories/workspace.hpp"
#include "ui/orders/register.hpp"

namespace {

struct Row {
  int id;
  std::string name;
  double price;
};

std::vector<Row> make_rows(int n) {
  std::vector<Row> rows;
  rows.reserve(n);
  for (int i = 0; i < n; ++i)
    rows.push_back(
        Row{i, (i % 10 == 0 ? "Fasson PP White " : "Raflatac MC ") + std::to_string(i), i * 1.37});
  return rows;
}

ui::Node table(const std::vector<Row>& rows, const std::string& filter) {
  std::vector<ui::Node> trs;
  trs.reserve(rows.size());
  for (const auto& r : rows) {
    if (!filter.empty() && r.name.find(filter) == std::string::npos) continue;
    trs.push_back(ui::el("tr")
                      .key(std::to_string(r.id))
                      .cls("border-b hover:bg-slate-50")
                      .child(ui::el("td").text(std::to_string(r.id)))
                      .child(ui::el("td").text(r.name))
                      .child(ui::el("td").text(ui::fmt_uk(r.price, 2, 2) + " ₴"))
                      .child(ui::el("td").child(
                          ui::el("button").title("Редагувати").on_click([] {}).text("✎"))));
  }
  return ui::el("table").child(ui::el("tbody").children(std::move(trs)));
}

void BM_RenderTable10k(benchmark::State& state) {
  auto rows = make_rows(10000);
  for (auto _ : state) {
    ui::testing::TestDom dom;
    ui::Renderer r(dom, dom.root());
    r.render(table(rows, ""));
    benchmark::DoNotOptimize(r.root());
  }
}
BENCHMARK(BM_RenderTable10k)->Unit(benchmark::kMillisecond);

void BM_PatchTable10kUnchanged(benchmark::State& state) {
  auto rows = make_rows(10000);
  ui::testing::TestDom dom;
  ui::Renderer r(dom, dom.root());
  r.render(table(rows, ""));
  for (auto _ : state) r.render(table(rows, ""));
}
BENCHMARK(BM_PatchTable10kUnchanged)->Unit(benchmark::kMillisecond);

// One keystroke in the search box: the full table becomes ~10% of its rows
// and back.
void BM_FilterKeystroke10k(benchmark::State& state) {
  auto rows = make_rows(10000);
  ui::testing::TestDom dom;
  ui::Renderer r(dom, dom.root());
  r.render(table(rows, ""));
  for (auto _ : state) {
    r.render(table(rows, "Fasson"));
    state.PauseTiming();
    r.render(table(rows, ""));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FilterKeystroke10k)->Unit(benchmark::kMillisecond);

// The view alone (building the tree), to separate it from the patch.
void BM_BuildTree10k(benchmark::State& state) {
  auto rows = make_rows(10000);
  for (auto _ : state) benchmark::DoNotOptimize(table(rows, ""));
}
BENCHMARK(BM_BuildTree10k)->Unit(benchmark::kMillisecond);

// The keyed diff when every 100th row leaves the list (a search that drops
// a few rows): only those rows go, nothing moves.
void BM_DropEvery100th10k(benchmark::State& state) {
  auto rows = make_rows(10000);
  std::vector<Row> fewer;
  for (const auto& r : rows)
    if (r.id % 100 != 50) fewer.push_back(r);
  ui::testing::TestDom dom;
  ui::Renderer r(dom, dom.root());
  r.render(table(rows, ""));
  for (auto _ : state) {
    r.render(table(fewer, ""));
    state.PauseTiming();
    r.render(table(rows, ""));
    state.ResumeTiming();
  }
  state.counters["moves"] = static_cast<double>(r.stats().moved);
}
BENCHMARK(BM_DropEvery100th10k)->Unit(benchmark::kMillisecond);

// The directories with 10 000 clients on the test DOM: one letter typed in
// the search box, from the input event to the patched DOM.
struct Plant10k {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  Plant10k() {
    ui::Json clients = ui::Json::array();
    for (int i = 0; i < 10000; ++i)
      clients.push_back({{"id", i + 1},
                         {"name", (i % 9 == 0 ? "ТОВ Омега " : "ПП Клієнт ") + std::to_string(i)},
                         {"clientCode", 1000 + i},
                         {"phone", "+380 44 000 " + std::to_string(i)}});
    h.http.answer("GET", "/api/Clients", 200, clients.dump());
    for (const char* path : {"/api/Employees", "/api/ExchangeRate", "/api/Materials"})
      h.http.answer("GET", path, 200, "[]");
    h.http.answer("GET", "/api/MachineProfiles/1", 200, R"({"id":1})");
    h.mount<directories::Directories>(h.ports, server);
  }
};

void BM_DirectoriesKeystroke10k(benchmark::State& state) {
  Plant10k plant;
  auto search = plant.h.find_placeholder("Швидкий пошук...");
  for (auto _ : state) {
    plant.h.type(search, "Омега");
    state.PauseTiming();
    plant.h.type(search, "");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DirectoriesKeystroke10k)->Unit(benchmark::kMillisecond);

// Opening "Додати" over the 10 000 clients.
void BM_DirectoriesOpenDialog10k(benchmark::State& state) {
  Plant10k plant;
  for (auto _ : state) {
    plant.h.click_text("Додати");
    state.PauseTiming();
    plant.h.click_text("Скасувати");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DirectoriesOpenDialog10k)->Unit(benchmark::kMillisecond);

// The orders register with 10 000 orders on the test DOM: a search letter
// that changes every row of the window, from the input event to the patched
// DOM, and what the patch did to the window's rows.
void BM_RegisterKeystroke10k(benchmark::State& state) {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  std::string list = "[";
  for (int i = 1; i <= 10000; ++i) {
    ui::Json o = {{"id", i},
                  {"orderNumber", "N-" + std::to_string(i)},
                  {"orderStatus", i % 3 ? "Виконаний" : "Новий"},
                  {"clientName", (i % 7 ? "ТОВ Клієнт " : "ПП Омега ") + std::to_string(i % 300)},
                  {"orderName", "Етикетка " + std::to_string(i)},
                  {"quantity", 1000 * (i % 50 + 1)},
                  {"finalPrice", 1234.5 + i},
                  {"runType", "Новий"},
                  {"orderDate", "2026-12-01T09:30:00"}};
    if (i > 1) list += ",";
    list += o.dump();
  }
  list += "]";
  h.http.answer("GET", "/api/CalculatedOrders", 200, list);
  h.mount<orders::Register>(h.ports, server);
  auto search = h.find_placeholder("Пошук номеру, клієнта, замовлення...");
  auto s0 = h.app().renderer().stats();
  for (auto _ : state) {
    h.type(search, "омега");
    state.PauseTiming();
    h.type(search, "");
    state.ResumeTiming();
  }
  auto s1 = h.app().renderer().stats();
  double rounds = 2.0 * static_cast<double>(state.iterations());
  state.counters["created/key"] = static_cast<double>(s1.created - s0.created) / rounds;
  state.counters["reused/key"] = static_cast<double>(s1.reused - s0.reused) / rounds;
}
BENCHMARK(BM_RegisterKeystroke10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
