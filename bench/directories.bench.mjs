// The directories in Chromium against a seeded plant with 10 000 clients:
// how long a keystroke in the search, opening a dialog, switching the
// header's currency and switching a tab take to the painted frame, and how
// busy the page is while idle.
//
//   node bench/directories.bench.mjs [--unthrottled] [--trace FILE]   (after ./tevaro build)
//
// The options are those of bench/browser.mjs.
// Alone it starts its own plant server (a fresh demo database plus the
// clients, seeded in one transaction). Under `./tevaro bench` it uses the
// plant in TEVARO_BENCH_ORIGIN (user TEVARO_BENCH_USER, password
// TEVARO_BENCH_PASSWORD). It prints one JSON line per figure
// ({"name", "value", "unit", "note"}) and a readable table.
import { execFileSync } from "node:child_process";
import { notBuilt, startServer } from "../e2e/harness.mjs";
import { benchBrowser, framesNote, maybeTrace, stats } from "./browser.mjs";

const CLIENTS = Number(process.env.TEVARO_BENCH_CLIENTS || 10000);
const GIVEN_ORIGIN = process.env.TEVARO_BENCH_ORIGIN || "";
const USER = process.env.TEVARO_BENCH_USER || "manager";
const PASSWORD = process.env.TEVARO_BENCH_PASSWORD || process.env.TEVARO_DEMO_PASSWORD || "bench-password";
const ROUNDS = Number(process.env.TEVARO_BENCH_ROUNDS || 15);
const IDLE_MS = Number(process.env.TEVARO_BENCH_IDLE_MS || 10000);
const WAIT_MS = Number(process.env.TEVARO_BENCH_WAIT_MS || 120000);

const missing = GIVEN_ORIGIN ? "" : notBuilt("server", "web UI");
if (missing) {
  console.error(`directories.bench: ${missing}`);
  process.exit(2);
}

const median = (values) => stats(values).median;

function seedClients(dbPath, count) {
  // One transaction through the sqlite3 shell while the server runs (WAL).
  const sql = `.timeout 10000
BEGIN IMMEDIATE;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})
INSERT INTO clients (doc, updated_at)
SELECT json_object('name', 'ТОВ Клієнт ' || i, 'clientCode', 50000 + i,
                   'contactPerson', 'Особа ' || i, 'phone', '+380 44 ' || (1000000 + i),
                   'email', 'client' || i || '@plant.ua'), CURRENT_TIMESTAMP FROM n;
COMMIT;
`;
  execFileSync("sqlite3", [dbPath], { input: sql });
}

// Runs `act` in the page and resolves when the frame after it has painted:
// the app renders in the next animation frame (its callback was asked for
// first, so it runs first), and a task queued from a callback of that same
// frame runs once the frame's style, layout and paint are done.
async function timed(page, act, arg) {
  return page.evaluate(
    async ({ act, arg }) => {
      const fn = new Function("arg", `return (${act})(arg);`);
      const t0 = performance.now();
      await fn(arg);
      await new Promise((resolve) =>
        requestAnimationFrame(() => setTimeout(resolve, 0)),
      );
      return performance.now() - t0;
    },
    { act: act.toString(), arg },
  );
}

const typeInSearch = (text) => {
  const input = document.querySelector('input[type="search"]');
  input.value = text;
  input.dispatchEvent(new Event("input", { bubbles: true }));
};
const clickByText = (text) => {
  const el = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === text);
  if (!el) throw new Error(`no button "${text}"`);
  el.click();
};

async function main() {
  // TEVARO_BENCH_WEB: another built web UI folder (to compare builds).
  const web = process.env.TEVARO_BENCH_WEB || undefined;
  const server = GIVEN_ORIGIN
    ? { origin: GIVEN_ORIGIN, stop: async () => {} }
    : await startServer({ env: { TEVARO_DEMO_PASSWORD: PASSWORD }, ...(web ? { web } : {}) });
  const browser = await benchBrowser();
  const results = {};
  try {
    if (!GIVEN_ORIGIN) seedClients(server.dbPath, CLIENTS);
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    page.setDefaultTimeout(WAIT_MS);
    await page.goto(`${server.origin}/tevaro-web/`);
    await page.getByPlaceholder("Ім'я...").fill(USER);
    await page.getByPlaceholder("••••••••").fill(PASSWORD);
    await page.getByRole("button", { name: "Увійти" }).click();
    await page.locator('[data-tab="directories"]').click();
    const listed = () =>
      page.waitForFunction(() => document.querySelectorAll('tbody tr td[data-part="actions"]').length > 0, null, {
        timeout: WAIT_MS,
      });
    await listed();
    results.rowsInDom = await page.locator("tbody tr").count();

    const stopTrace = await maybeTrace(browser, page);
    const keys = [];
    const needles = ["Т", "ТО", "ТОВ", "1", "12", "123", "о", ""];
    for (let i = 0; i < ROUNDS; ++i) keys.push(await timed(page, typeInSearch, needles[i % needles.length]));
    await timed(page, typeInSearch, "");
    await stopTrace();
    results.keystrokeMedianMs = median(keys);
    results.keystrokeP90Ms = stats(keys).p90;
    console.error(`keystroke: ${keys.map((k) => k.toFixed(1)).join(" ")}`);

    const dialogs = [];
    for (let i = 0; i < ROUNDS; ++i) {
      dialogs.push(await timed(page, clickByText, "Додати"));
      await timed(page, clickByText, "Скасувати");
    }
    results.openDialogMedianMs = median(dialogs);
    console.error(`open dialog: ${dialogs.map((k) => k.toFixed(1)).join(" ")}`);

    const currency = [];
    const badge = page.locator('[data-part="rate-badge"]');
    const hasSwitch = (await page.getByRole("button", { name: "EUR", exact: true }).count()) > 0;
    if (hasSwitch) {
      for (let i = 0; i < ROUNDS; ++i)
        currency.push(await timed(page, clickByText, i % 2 ? "USD" : "EUR"));
      results.switchCurrencyMedianMs = median(currency);
      console.error(`switch currency: ${currency.map((k) => k.toFixed(1)).join(" ")}`);
    } else {
      results.switchCurrencyMedianMs = null;
      void badge;
    }

    // A tab switch to the painted frame (the new tab's first frame), and
    // back to the clients until their 10 000 rows are listed again.
    const tabs = [];
    const reload = [];
    for (let i = 0; i < Math.min(ROUNDS, 6); ++i) {
      tabs.push(await timed(page, clickByText, "Анілокси"));
      const t0 = Date.now();
      await timed(page, clickByText, "Клієнти");
      await listed();
      reload.push(Date.now() - t0);
    }
    results.switchTabMedianMs = median(tabs);
    results.clientsListedAgainMedianMs = median(reload);

    // Idle: main-thread task time over a quiet stretch (the clock ticks).
    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable");
    const busy = async () =>
      (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
    const before = await busy();
    await page.waitForTimeout(IDLE_MS);
    const after = await busy();
    results.idleBusyPercent = ((after - before) * 1000 * 100) / IDLE_MS;
  } finally {
    await browser.close();
    await server.stop();
  }
  const line = (name, value, unit) => {
    console.log(`${name.padEnd(32)} ${value === null ? "n/a" : value.toFixed(2)} ${unit}`);
    const note = `${GIVEN_ORIGIN ? "the benchmark plant" : `${CLIENTS} clients seeded`}, ${framesNote()}`;
    console.log(JSON.stringify({ name: `directories: ${name}`, value: value === null ? null : Math.round(value * 100) / 100, unit, note }));
  };
  line("rows in the DOM", results.rowsInDom, "");
  line("keystroke (median)", results.keystrokeMedianMs, "ms");
  line("keystroke (p90)", results.keystrokeP90Ms, "ms");
  line("open dialog (median)", results.openDialogMedianMs, "ms");
  line("switch currency (median)", results.switchCurrencyMedianMs, "ms");
  line("switch tab (median)", results.switchTabMedianMs, "ms");
  line("clients listed again (median)", results.clientsListedAgainMedianMs, "ms");
  line("idle main thread busy", results.idleBusyPercent, "%");
  console.log(JSON.stringify({ clients: CLIENTS, ...results }));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
