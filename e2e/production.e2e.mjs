// The production road against the real plant server: the head of production
// plans two orders onto a press, the operator starts the first and sees its
// countdown; then a print job is finished with two scanned rolls (one typed,
// one from the phone), its leftover labels show, and slitting returns a
// remnant roll that the warehouse's roll list holds.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { before, describe, it } from "node:test";
import { ROOT, notBuilt, pollPage, usePlant, valueMatching } from "./harness.mjs";
import { openPrintCompletion, scanRoll } from "./steps.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "production-e2e-password";
const CODE = "24680";
const SHOTS = path.join(ROOT, "build", "screenshots");

describe("production planning and the shop floor", { skip: notBuilt("server", "web UI") }, () => {
  const plant = usePlant({
    password: PASSWORD,
    // Seeding hashes eight demo passwords; a loaded machine takes longer.
    server: { env: { TEVARO_DEMO_WMS_CODE: CODE }, readyTimeout: 60000 },
  });
  // A logged-in page on a tab; prompts get the answers queued in `answers`,
  // every message is kept in `messages`.
  const open = (user, tab) => plant.open({ user, tab });

  const newOrder = (session, fields) =>
    session.api("POST", "/api/CalculatedOrders", {
      clientName: "ТОВ Виробництво Е2Е",
      quantity: 1000,
      orderStatus: "Новий",
      colorsJson: "[]",
      ...fields,
    });

  const setStatus = (session, id, status) =>
    session.api("PUT", `/api/CalculatedOrders/${id}/status?status=${encodeURIComponent(status)}`);

  before(() => fs.mkdirSync(SHOTS, { recursive: true }));

  it("plans two orders onto a press and the operator starts the first one", async () => {
    const head = await open("head", "head_prod");
    const { page } = head;
    const card = "➤ Висічний ніж: Z-96 / 80x50\n➤ Матеріал 1: Напівглянець / 0.33\n";
    const a = await newOrder(head, { orderName: "Сир Е2Е", orderDetailsText: card, estimatedPrintMinutes: 90 });
    const b = await newOrder(head, { orderName: "Мед Е2Е", orderDetailsText: card, estimatedPrintMinutes: 30 });
    for (const o of [a, b]) await setStatus(head, o.id, "Затверджено");

    // The board reads the orders when it opens.
    await page.locator('[data-tab="production"]').click();
    await page.locator('[data-tab="head_prod"]').click();
    const ready = page.locator('[data-column="ready"]');
    const queue = page.locator('[data-column="queue"]');
    await ready.locator(`[data-order-id="${a.id}"]`).waitFor({ timeout: 15000 });
    await ready.locator(`[data-order-id="${a.id}"]`).dragTo(queue);
    await queue.locator(`[data-order-id="${a.id}"]`).waitFor();
    await ready.locator(`[data-order-id="${b.id}"]`).dragTo(queue);
    await queue.locator(`[data-order-id="${b.id}"]`).waitFor();
    await pollPage(
      page,
      async ([x, y]) => {
        const res = await fetch(`/api/CalculatedOrders/${x}`);
        const other = await fetch(`/api/CalculatedOrders/${y}`);
        return (await res.json()).orderStatus === "План друку" && (await other.json()).orderStatus === "План друку";
      },
      { arg: [a.id, b.id], what: "both orders planned for print" },
    );

    const since = head.mark();
    await page.getByRole("button", { name: "🤖 Авто-Оптимізація черги" }).click();
    await head.message(/./, { since });
    const machine = queue.locator(`[data-order-id="${a.id}"]`).getByLabel("Машина");
    await machine.selectOption("Lielhol 6k");
    await pollPage(
      page,
      async (id) => (await (await fetch(`/api/CalculatedOrders/${id}`)).json()).printMachine === "Lielhol 6k",
      { arg: a.id, what: "the press assigned" },
    );
    await page.screenshot({ path: path.join(SHOTS, "planning-queue.png") });
    const order = await head.api("GET", `/api/CalculatedOrders/${a.id}`);
    assert.equal(order.orderStatus, "План друку");

    const operator = await open("operator", "production");
    const floor = operator.page;
    await floor.getByRole("button", { name: "ДРУК", exact: true }).click();
    await floor.locator(`[data-job-id="${a.id}"]`).click();
    await floor.getByText(`НАРЯД НА ДРУК: ${a.orderNumber}`).waitFor();
    await floor.getByText("Lielhol 6k").first().waitFor();
    await floor.getByRole("button", { name: "Почати роботу" }).click();
    await operator.message(/Час початку виконання успішно зафіксовано!/);
    const badge = floor.locator("[data-countdown]");
    await badge.waitFor();
    const first = await badge.textContent();
    assert.match(first, /^⏳ Залишилось: 01:(29|30):\d\d$/);
    // The countdown ticks: the badge changes within a few seconds.
    await floor.waitForFunction((t) => document.querySelector("[data-countdown]")?.textContent !== t, first, {
      timeout: 10000,
    });
    await floor.screenshot({ path: path.join(SHOTS, "line-countdown.png") });
  });

  it("finishes print with a typed and a remote roll, then slitting with a remnant roll", async () => {
    const wms = { "X-WMS-Auth": CODE };
    const operator = await open("operator", "production");
    const { page } = operator;
    const rolls = await operator.api("GET", "/api/Wms/rolls", undefined, wms);
    const byMaterial = new Map();
    for (const r of rolls) {
      if (r.Status !== "На складі" || !(r.CurrentQuantity > 100) || r.MaterialUnit !== "м2") continue;
      byMaterial.set(r.MaterialId, [...(byMaterial.get(r.MaterialId) || []), r]);
    }
    const pair = [...byMaterial.values()].find((list) => list.length >= 2);
    assert.ok(pair, "the demo plant has two rolls of one square-metre material");
    const [typed, remote] = pair;
    const name = typed.MaterialName;

    const job = await newOrder(operator, {
      orderName: "Йогурт Е2Е",
      orderDetailsText: `➤ Матеріал 1: ${name}\n`,
      materialsJson: JSON.stringify([{ MaterialId: typed.MaterialId, MaterialName: name, CalculatedQuantity: 10 }]),
      estimatedPrintMinutes: 60,
      estimatedSlitMinutes: 30,
    });
    await setStatus(operator, job.id, "План друку");
    await operator.api("PUT", `/api/CalculatedOrders/${job.id}/start-print`);

    await page.getByRole("button", { name: "ДРУК", exact: true }).click();
    await page.locator(`[data-job-id="${job.id}"]`).click();
    const dialog = await openPrintCompletion(page, job.orderNumber);
    await scanRoll(dialog, typed.Barcode);
    // The phone, logged in as the same operator, sends the second roll.
    await operator.api("POST", `/api/wms/remotescan/operator`, { barcode: remote.Barcode });
    await dialog.locator(`[data-roll="${remote.Barcode}"]`).waitFor();

    // A little from the first roll, all of the second.
    await dialog.getByLabel(`Витрата (м) ${typed.Barcode}`).fill("100");
    await dialog.getByLabel("Чистий метраж (м.п.)").fill("90");
    await page.screenshot({ path: path.join(SHOTS, "print-completion.png") });
    await dialog.getByRole("button", { name: "Підтвердити друк" }).click();
    await page.getByText("Згенеровано етикетки залишків").waitFor();
    const label = page.locator(`[data-label="${typed.Barcode}"]`);
    await label.waitFor();
    assert.equal(await page.locator("[data-label]").count(), 1, "only the roll with material left");
    const qrLoaded = await pollPage(
      page,
      (code) => {
        const img = document.querySelector(`[data-label="${code}"] img`);
        return img && img.complete && img.naturalWidth === 120;
      },
      { arg: typed.Barcode, what: "the label's QR image from the plant server" },
    );
    assert.ok(qrLoaded);
    await page.screenshot({ path: path.join(SHOTS, "leftover-labels.png") });
    // Printing gives one page per label, nothing of the screen.
    const pdf = await page.pdf({ width: "394px", height: "394px", printBackground: true });
    const pages = (pdf.toString("latin1").match(/\/Type\s*\/Page(?!s)/g) || []).length;
    assert.equal(pages, 1, "one page for the one label");
    fs.writeFileSync(path.join(SHOTS, "leftover-labels.pdf"), pdf);
    await page.getByRole("button", { name: "Закрити" }).click();

    const printed = await operator.api("GET", `/api/CalculatedOrders/${job.id}`);
    assert.equal(printed.orderStatus, "Очікування порізки");

    // Slitting: planned, started on the floor, finished with one remnant roll.
    await setStatus(operator, job.id, "План порізки");
    await page.getByText("✂️ ПОРІЗКА", { exact: true }).click();
    await page.locator(`[data-job-id="${job.id}"]`).click();
    await page.getByRole("button", { name: "Почати роботу" }).click();
    await operator.message(/Час початку виконання успішно зафіксовано!/);
    await pollPage(page, () => {
      const b = [...document.querySelectorAll("button")].find((x) => x.textContent === "Завершити");
      return b && !b.disabled;
    });
    await page.getByRole("button", { name: "Завершити" }).click();
    const slit = page.locator("#slit-completion");
    await slit.getByText(`Завершення порізки: Наряд ${job.orderNumber}`).waitFor();
    await slit.getByLabel("Загальний метраж (м.п.)").fill("1000");
    await slit.getByLabel("Чистий метраж (м.п.)").fill("950");
    operator.answers.push("150");
    await slit.getByRole("button", { name: "➕ Додати рулон" }).click();
    await slit.getByText("150 м").waitFor();
    await valueMatching(slit.getByLabel("Матеріал (з розрахунку)"), String(typed.MaterialId));
    await slit.getByRole("button", { name: "Підтвердити та надрукувати" }).click();
    await page.getByText("Згенеровано етикетки залишків").waitFor();
    await page.getByRole("dialog", { name: "Згенеровано етикетки залишків" }).getByText("Залишок WMS").waitFor();
    const newCode = (await page.locator("[data-label]").getAttribute("data-label")) || "";
    assert.match(newCode, /^ROLL-[0-9A-F]{10}$/);
    await page.getByRole("button", { name: "Закрити" }).click();

    const done = await operator.api("GET", `/api/CalculatedOrders/${job.id}`);
    assert.equal(done.orderStatus, "Готово");
    const after = await operator.api("GET", "/api/Wms/rolls", undefined, wms);
    const find = (code) => after.find((r) => r.Barcode === code);
    // The width the shop floor reads: the material's name, else the roll's own width.
    const named = /\/\s*([\d.,]+)/.exec(name);
    const width = (named && Number.parseFloat(named[1].replace(",", "."))) || typed.MaterialWidth || 1;
    assert.ok(Math.abs(find(typed.Barcode).CurrentQuantity - (typed.CurrentQuantity - 100 * width)) < 0.011,
      "the typed roll gave up 100 running metres");
    assert.equal(find(remote.Barcode).Status, "Списано");
    const created = find(newCode);
    assert.ok(created, "the remnant is a roll of the warehouse");
    assert.equal(created.MaterialId, typed.MaterialId);
    assert.equal(created.Status, "На складі");
    const returned = (await operator.api("GET", "/api/Materials")).find((m) => m.id === typed.MaterialId);
    const factor = (named && Number.parseFloat(named[1].replace(",", "."))) || returned.width || 1;
    assert.ok(Math.abs(created.InitialQuantity - 150 * factor) < 1e-6, "150 running metres in the stock unit");
  });
});
