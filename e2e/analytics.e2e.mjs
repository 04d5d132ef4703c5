// Analytics and the dashboard against the demo plant: the month's key
// figures and runs as the server computes them, one run's plan against
// fact, and the dashboard filled with the plant's own figures.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { before, describe, it } from "node:test";
import { ROOT, countOf, notBuilt, textMatching, usePlant } from "./harness.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "analytics-e2e-password";
const SHOTS = path.join(ROOT, "build", "screenshots");

const uk = (v, min = 0, max = 3) =>
  v.toLocaleString("uk-UA", { minimumFractionDigits: min, maximumFractionDigits: max }).replace(/\s/g, "\u00a0");

describe("analytics and the dashboard", { skip: notBuilt("server", "web UI") }, () => {
  const plant = usePlant({ password: PASSWORD, user: "finance", tab: "analytics", title: "Аналітика виробництва" });
  let page;

  const api = (url) => plant.session.api("GET", url);

  before(async () => {
    ({ page } = plant);
    fs.mkdirSync(SHOTS, { recursive: true });
  });

  it("shows the month's figures and one run's cost analysis", async () => {
    let from = await page.locator("#analytics-from").inputValue();
    const to = await page.locator("#analytics-to").inputValue();
    assert.match(from, /^\d{4}-\d{2}-01$/, "the period starts on the first of the month");
    // The demo plant's printed runs are days to weeks old: early in a month
    // they all lie in the last one, and the period then starts a month earlier.
    const printedIn = async (start) =>
      (await api(`/api/analytics/profitability?startDate=${start}&endDate=${to}`)).some((r) => r.factTotalMeters > 0);
    if (!(await printedIn(from))) {
      const [y, m] = from.split("-").map(Number);
      from = m === 1 ? `${y - 1}-12-01` : `${y}-${String(m - 1).padStart(2, "0")}-01`;
      await page.locator("#analytics-from").fill(from);
      await page.getByRole("button", { name: "Оновити дані" }).click();
    }
    const kpis = (await api(`/api/analytics/kpis?startDate=${from}&endDate=${to}`)).kpis;
    const runs = await api(`/api/analytics/profitability?startDate=${from}&endDate=${to}`);
    assert.ok(runs.length > 0, "the demo plant has runs this month");
    assert.ok(kpis.totalRevenue > 0);

    // The runs and the key figures come in answers of their own.
    await page.locator("tbody tr").first().waitFor();
    await countOf(page.locator("tbody tr"), runs.length, { what: "the month's runs" });
    await textMatching(page.locator('[data-card="revenue"] [data-part="card-value"]'), `${uk(kpis.totalRevenue)} грн`);
    await page.screenshot({ path: path.join(SHOTS, "analytics-month.png"), fullPage: true });

    // A printed run: its plan from the launch, its fact from the shop floor and the warehouse.
    const printed = runs.find((r) => r.factTotalMeters > 0);
    assert.ok(printed, "some run of the month was printed");
    const costs = await api(`/api/Analytics/${printed.id}/costs`);
    assert.ok(costs.planNetCost > 0 && costs.factNetCost > 0, JSON.stringify(costs));
    await page.locator("tbody tr", { hasText: printed.orderNumber }).first().click();
    const dialog = page.locator('[role="dialog"]');
    await dialog.getByText(`Детальна аналітика витрат: Замовлення #${printed.orderNumber}`).waitFor();
    await dialog.getByText("ЧИСТА СОБІВАРТІСТЬ").waitFor();
    const net = dialog.locator("tr", { hasText: "ЧИСТА СОБІВАРТІСТЬ" });
    const cells = await net.locator("td").allTextContents();
    assert.equal(cells[1], uk(costs.planNetCost, 2));
    assert.equal(cells[2], uk(costs.factNetCost, 2));
    await countOf(dialog.locator('svg rect[data-bar="plan"]'), 1, { what: "the plan's bar" });
    await page.screenshot({ path: path.join(SHOTS, "analytics-costs.png") });
    await dialog.getByRole("button", { name: "Закрити" }).last().click();
    await dialog.waitFor({ state: "detached" });
  });

  it("fills the dashboard from the plant's records", async () => {
    const figures = await api("/api/analytics/dashboard");
    await page.locator('[data-tab="dashboard"]').click();
    const active = page.locator('[data-kpi="Активні замовлення"] [data-part="kpi-value"]');
    await active.waitFor();
    await textMatching(active, `${figures.activeOrders} в роботі`);
    await textMatching(
      page.locator('[data-kpi="Погоджено макетів"] [data-part="kpi-value"]'),
      figures.approvedLayoutsPercent === null ? "—" : `${figures.approvedLayoutsPercent.toFixed(1)} %`,
    );
    assert.ok(!(await page.getByText("84.6 %").count()), "no invented figure");
    for (const m of figures.machines) {
      await page.locator(`[data-machine="${m.name}"]`).waitFor();
    }
    const running = figures.chart.filter((b) => b.state === "running");
    assert.equal(await page.locator('[data-state="running"]').count() <= running.length, true);
    await page.screenshot({ path: path.join(SHOTS, "dashboard.png"), fullPage: true });
  });
});
