// Render and patch of a large table into the test DOM.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/core/format.hpp"
#include "ui/core/renderer.hpp"
#include "ui/core/testing/test_dom.hpp"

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

}  // namespace

BENCHMARK_MAIN();
