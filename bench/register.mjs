#!/usr/bin/env node
// The orders register with 10 000 orders: seeds a fresh plant through the
// server's API, opens the register in headless Chromium and measures
//   load    — the tab clicked → the first rows painted (second animation frame);
//   search  — a keystroke in the search box → its second animation frame,
//             over 50 keystrokes (median and p90);
//   filter  — a filter button clicked → its second animation frame;
//   details — a row clicked → the details dialog painted.
// Run after ./tevaro build:  node bench/register.mjs [--orders N] [--db FILE]
// With --db the seeded plant is kept in FILE and later runs start from a
// copy of it instead of seeding again (a few minutes on a busy machine).
// With --unthrottled Chromium draws frames as fast as it can instead of on
// its 60 Hz clock: "to the second frame" then measures the work (handler,
// draw, style, layout, paint) rather than the wait for two display frames,
// which alone is 33 ms when the act falls at a frame's start.
// --trace FILE writes a Chromium trace of the keystrokes (bench/browser.mjs).
// A benchmark, not a test: it prints figures and the targets beside them.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startServer } from "../e2e/harness.mjs";
import { benchBrowser, framesNote, maybeTrace, stats } from "./browser.mjs";

const PASSWORD = "register-bench-password";
const argOrders = process.argv.indexOf("--orders");
const ORDERS = argOrders > 0 ? Number(process.argv[argOrders + 1]) : 10000;
const argDb = process.argv.indexOf("--db");
const KEPT_DB = argDb > 0 ? path.resolve(process.argv[argDb + 1]) : "";
const KEYSTROKES = 50;

// ---------------------------------------------------------------- seeding

const PRODUCTS = [
  "Кефір 2,5% 900 г", "Молоко 3,2% 1 л", "Йогурт полуниця", "Сир кисломолочний", "Масло 82%",
  "Мед гречаний", "Соус томатний", "Кетчуп лагідний", "Олія соняшникова", "Сік яблучний",
  "Вода мінеральна", "Пиво світле", "Квас хлібний", "Шампунь трав'яний", "Крем для рук",
  "Чай чорний", "Кава мелена", "Печиво вівсяне", "Цукерки шоколадні", "Вино біле сухе",
];
const MANAGERS = ["Олена Коваль", "Іван Петренко", "Марія Шевчук", "Андрій Бондар", "Адміністратор"];
const RUN_TYPES = ["Новий", "Новий", "Новий", "З виправленням", "Повтор"];
const MATERIALS = ["Напівглянець / 0.330", "PP білий / 0.220", "Термо ECO / 0.110", "PE прозорий / 0.250"];
const MACHINES = ["Mark 1", "Flexo 2", "Gidue 3"];

export function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function card(name, quantity, metres, price) {
  const lines = [
    "🏷️ ПАРАМЕТРИ ЕТИКЕТКИ",
    `➤ Назва: ${name}`,
    "➤ Розмір: 100x60 мм",
    `➤ Тираж: ${quantity.toLocaleString("uk-UA")} шт.`,
    "",
    "Друкарський рапорт: Z 96 (304.8 мм)",
    "➤ Висічний ніж: Існуючий",
    "➤ Кількість етикеток на рапорті: 9 шт. (3 струмків)",
    "🔄 НАМОТКА ДЛЯ ДРУКАРЯ: №1 (Головою вперед (Зовні))",
    "     (Клієнт отримає: №1 - Головою вперед (Зовні))",
    "",
    "📦 РОЗРАХУНОК МЕТРАЖУ",
    `➤ Чистий метраж: ${metres} м`,
    "➤ Приладка флексодруку: 150 м",
    "➤ Склейки рулонів: 20 м",
    `🔥 ВСЬОГО МЕТРІВ: ${metres + 170} пог. м`,
    "",
    "💰 ВАРТІСТЬ МАТЕРІАЛІВ",
    "➤ Матеріал 1: Напівглянець / 0.330",
    `     (330 мм) | Площа: ${(metres * 0.33).toFixed(2)} м² | 21.40 грн/м² = ${(metres * 0.33 * 21.4).toFixed(2)} грн`,
    "",
    "⏱️ ЧАС ТА ЕЛЕКТРОЕНЕРГІЯ",
    "➤ Приладка: 40 хв | Друк: 55 хв",
    "▶ Електроенергія друку: 182.40 грн",
    "",
    "=".repeat(40),
    `💵 ЧИСТА СОБІВАРТІСТЬ: ${(price / 1.3).toLocaleString("uk-UA", { maximumFractionDigits: 2 })} грн`,
    "=".repeat(40),
    `🏆 ЦІНА ДЛЯ КЛІЄНТА: ${price.toLocaleString("uk-UA")} грн (${(price / quantity).toFixed(4)} грн/шт)`,
  ];
  return lines.join("\n");
}

export function orderBody(i, clients, random) {
  const client = clients[i % clients.length];
  const product = PRODUCTS[Math.floor(random() * PRODUCTS.length)];
  const quantity = 1000 * (1 + Math.floor(random() * 200));
  const metres = Math.round(quantity * 0.034);
  const price = Math.round(quantity * (0.3 + random()));
  const ship = new Date(Date.UTC(2027, Math.floor(random() * 12), 1 + Math.floor(random() * 28)));
  return {
    clientName: client,
    orderName: `${product} №${i + 1}`,
    quantity,
    finalPrice: price,
    orderStatus: "Новий",
    runType: RUN_TYPES[Math.floor(random() * RUN_TYPES.length)],
    orderDetailsText: card(product, quantity, metres, price),
    manager: MANAGERS[Math.floor(random() * MANAGERS.length)],
    desiredShipDate: ship.toISOString().slice(0, 10),
    materialsJson: JSON.stringify([
      { materialId: 1, materialName: MATERIALS[i % MATERIALS.length], calculatedQuantity: metres * 0.33, linearMeters: metres + 170 },
    ]),
    colorsJson: JSON.stringify([1, 2, 3, 4].map((n) => ({ StationNumber: n, InkName: `Pantone ${100 + n}`, AniloxId: 0, ProtocolNumber: "" }))),
    estimatedPrintMinutes: 95,
    estimatedPostMinutes: 0,
    estimatedSlitMinutes: 40,
    estimatedPrintMeters: metres + 170,
    mountingNumbers: random() < 0.5 ? `М-${1000 + (i % 900)}` : "",
    printMachine: random() < 0.3 ? MACHINES[i % MACHINES.length] : undefined,
  };
}

async function api(origin, cookie, method, path, body) {
  const res = await fetch(origin + path, {
    method,
    headers: { cookie, ...(body ? { "content-type": "application/json" } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  });
  const text = await res.text();
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

async function seed(origin) {
  const login = await fetch(`${origin}/api/Login`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ Username: "manager", Password: PASSWORD }),
  });
  if (!login.ok) throw new Error(`login: ${login.status} ${await login.text()}`);
  const cookie = login.headers.get("set-cookie").split(";")[0];
  const clients = (await api(origin, cookie, "GET", "/api/Clients")).map((c) => c.name).filter(Boolean);
  if (!clients.length) clients.push("ТОВ Молочний Світ");
  const existing = (await api(origin, cookie, "GET", "/api/CalculatedOrders")).length;
  const random = rng(20261221);
  const bodies = Array.from({ length: Math.max(0, ORDERS - existing) }, (_, i) => orderBody(i, clients, random));
  // A plant's spread of statuses: most orders done, some in work.
  const moves = [];
  let next = 0;
  const worker = async () => {
    while (next < bodies.length) {
      const i = next++;
      const created = await api(origin, cookie, "POST", "/api/CalculatedOrders", bodies[i]);
      const id = created.id ?? created.Id;
      const r = random();
      if (r < 0.55) moves.push([id, ["Затверджено", "send", "Виконаний"]]);
      else if (r < 0.65) moves.push([id, ["Затверджено"]]);
      else if (r < 0.72) moves.push([id, ["Відхилено"]]);
      else if (r < 0.8) moves.push([id, ["Затверджено", "send"]]);
    }
  };
  const t0 = performance.now();
  await Promise.all(Array.from({ length: 12 }, worker));
  let done = 0;
  const mover = async () => {
    while (done < moves.length) {
      const [id, steps] = moves[done++];
      for (const step of steps) {
        if (step === "send") await api(origin, cookie, "PUT", `/api/CalculatedOrders/${id}/send-to-production`);
        else await api(origin, cookie, "PUT", `/api/CalculatedOrders/${id}/status?status=${encodeURIComponent(step)}`);
      }
    }
  };
  await Promise.all(Array.from({ length: 12 }, mover));
  const total = (await api(origin, cookie, "GET", "/api/CalculatedOrders")).length;
  console.log(`seeded ${bodies.length} orders (${total} in the plant) in ${((performance.now() - t0) / 1000).toFixed(1)} s`);
  return total;
}

// ---------------------------------------------------------------- measuring

const ms = (v) => `${v.toFixed(1)} ms`;

async function measure(origin, total) {
  const browser = await benchBrowser();
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
  const page = await context.newPage();
  page.on("dialog", (d) => d.accept());
  await page.goto(`${origin}/tevaro-web/`);
  await page.getByPlaceholder("Ім'я...").fill("manager");
  await page.getByPlaceholder("••••••••").fill(PASSWORD);
  await page.getByRole("button", { name: "Увійти" }).click();
  await page.locator('[data-tab="orders"]').waitFor();

  // In the page: act, then wait for the second animation frame after it (the
  // first is where the app draws; the second begins after that frame painted).
  await page.evaluate(() => {
    window.__twoFrames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  });
  const load = await page.evaluate(async () => {
    const t0 = performance.now();
    document.querySelector('[data-tab="orders"]').click();
    for (;;) {
      await new Promise((r) => requestAnimationFrame(r));
      if (document.querySelector("tbody tr td")) break;
      if (performance.now() - t0 > 30000) throw new Error("no rows after 30 s");
    }
    await new Promise((r) => requestAnimationFrame(r));
    const total = performance.now() - t0;
    // How much of it was the server's answer (request sent → last byte in).
    const entry = performance.getEntriesByType("resource").filter((e) => /\/api\/CalculatedOrders$/.test(e.name)).pop();
    return { total, answer: entry ? entry.responseEnd - entry.startTime : NaN, bytes: entry ? entry.encodedBodySize : 0 };
  });

  const search = page.getByPlaceholder("Пошук номеру, клієнта, замовлення...");
  await search.waitFor();
  // Words a manager types, letter by letter, with corrections.
  const values = [];
  let text = "";
  const type = (word) => { for (const ch of word) values.push((text += ch)); };
  const back = (n) => { for (let i = 0; i < n; i++) values.push((text = [...text].slice(0, -1).join(""))); };
  type("кефір"); back(5); type("олена"); back(5); type("молок"); back(5); type("№12"); back(3);
  type("йогурт полуниця");
  const stopTrace = await maybeTrace(browser, page);
  const keystrokes = await page.evaluate(async (values) => {
    const input = document.querySelector('input[placeholder="Пошук номеру, клієнта, замовлення..."]');
    input.focus();
    const times = [];
    const handler = [];
    const draw = [];
    const rows = [];
    for (const value of values) {
      const t0 = performance.now();
      input.value = value;
      input.dispatchEvent(new Event("input", { bubbles: true }));
      handler.push(performance.now() - t0);
      // The app draws in the first animation frame; this callback runs right
      // after it in the same frame, so now − the frame's start is the draw.
      const frame = await new Promise((r) => requestAnimationFrame(r));
      draw.push(performance.now() - frame);
      await new Promise((r) => requestAnimationFrame(r));
      times.push(performance.now() - t0);
      rows.push(document.querySelectorAll("tbody tr").length);
    }
    input.value = "";
    input.dispatchEvent(new Event("input", { bubbles: true }));
    await window.__twoFrames();
    return { times, handler, draw, rows };
  }, values.slice(0, KEYSTROKES));
  await stopTrace();
  // The slow ones, to read beside a trace.
  const slow = keystrokes.times.map((t, i) => ({ t, i })).sort((a, b) => b.t - a.t).slice(0, 5);
  console.error("slowest keystrokes: " + slow.map(({ t, i }) =>
    `#${i} "${values[i]}" ${t.toFixed(1)} ms (handler ${keystrokes.handler[i].toFixed(1)}, draw ${keystrokes.draw[i].toFixed(1)})`).join("; "));

  const filter = await page.evaluate(async () => {
    const times = [];
    for (const label of ["У виробництві / Активні", "Виконані / Архів", "Нові", "Всі замовлення"]) {
      const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === label);
      const t0 = performance.now();
      button.click();
      await window.__twoFrames();
      times.push(performance.now() - t0);
    }
    return times;
  });

  // Scroll to the end and search there: the view must not go blank.
  const scrolled = await page.evaluate(async () => {
    const box = document.querySelector("tbody").closest("[tabindex], .overflow-auto");
    box.scrollTop = box.scrollHeight;
    box.dispatchEvent(new Event("scroll"));
    await window.__twoFrames();
    const atEnd = document.querySelectorAll("tbody tr td").length > 0;
    return { atEnd };
  });

  const details = await page.evaluate(async () => {
    const times = [];
    for (let i = 0; i < 5; i++) {
      const row = document.querySelectorAll("tbody tr")[i + 1] || document.querySelector("tbody tr");
      const cell = row.querySelector("td");
      const t0 = performance.now();
      cell.click();
      await window.__twoFrames();
      if (!document.querySelector('[role="dialog"]')) throw new Error("no dialog");
      times.push(performance.now() - t0);
      const close = document.querySelector('[role="dialog"] button[title="Закрити"]');
      close.click();
      await window.__twoFrames();
    }
    return times;
  });

  await context.close();
  await browser.close();

  const k = stats(keystrokes.times);
  const f = stats(filter);
  const d = stats(details);
  console.log(`orders in the register: ${total} (${framesNote()})`);
  const h = stats(keystrokes.handler);
  const dr = stats(keystrokes.draw);
  console.log(`load → rows shown:            ${ms(load.total)}   (target ≤ 1500 ms); of it the server's answer ${ms(load.answer)}, ${(load.bytes / 1e6).toFixed(1)} MB`);
  console.log(`search keystroke (${keystrokes.times.length}):       median ${ms(k.median)}, p90 ${ms(k.p90)}, max ${ms(k.max)}   (targets ≤ 16 / ≤ 33 ms)`);
  console.log(`  of it the app's work:       input handler median ${ms(h.median)} (p90 ${ms(h.p90)}), draw median ${ms(dr.median)} (p90 ${ms(dr.p90)})`);
  console.log(`filter click (${filter.length}):             median ${ms(f.median)}, max ${ms(f.max)}`);
  console.log(`details dialog (${details.length}):           median ${ms(d.median)}, max ${ms(d.max)}`);
  console.log(`rows in the DOM while searching: ${Math.min(...keystrokes.rows)}–${Math.max(...keystrokes.rows)}; rows at the end of the list: ${scrolled.atEnd ? "shown" : "BLANK"}`);
}

// Run as a program; imported, it lends its orders to ./tevaro bench.
if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  // TEVARO_BENCH_WEB: another built web UI folder (to compare builds).
  const web = process.env.TEVARO_BENCH_WEB || undefined;
  const reuse = KEPT_DB && fs.existsSync(KEPT_DB);
  const args = [];
  if (reuse) {
    const copy = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "tevaro-register-")), "tevaro.db");
    fs.copyFileSync(KEPT_DB, copy);
    args.push("--db", copy);  // the last --db wins
  }
  const server = await startServer({ env: { TEVARO_DEMO_PASSWORD: PASSWORD }, args, ...(web ? { web } : {}) });
  try {
    const total = await seed(server.origin);  // tops a kept plant up to ORDERS, if at all
    // SQLite's online backup: consistent while the server writes its WAL.
    if (KEPT_DB && !reuse) execFileSync("sqlite3", [server.dbPath, `.backup '${KEPT_DB}'`]);
    await measure(server.origin, total);
  } finally {
    await server.stop();
  }
}
