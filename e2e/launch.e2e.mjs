// Launching from the calculator against the real plant server: an order
// priced and launched gets its number and card; a draft saved and loaded into
// a fresh calculator gives the same price; a laminated order becomes the
// lamination order and the print order.
import assert from "node:assert/strict";
import { before, describe, it } from "node:test";
import { calculatorField, fillOrder as fillCalculator, launchOrder } from "./calculator.mjs";
import { eventually, nextFrame, notBuilt, usePlant } from "./harness.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "launch-e2e-password";

describe("order launch", { skip: notBuilt("server", "web UI") }, () => {
  const plant = usePlant({ password: PASSWORD, user: "manager", tab: "manager", title: "Панель менеджера" });
  let page;

  // A fresh calculator for the launches.
  before(async () => {
    ({ page } = plant);
    await page.getByRole("button", { name: /Створити калькуляцію з нуля/ }).click();
    await page.getByRole("button", { name: "РОЗРАХУВАТИ" }).waitFor();
  });

  const field = (label) => calculatorField(page, label);
  const lastDialog = (pattern) => plant.session.message(pattern);
  const api = (path) => plant.session.api("GET", path);
  const price = async () => (await field("Картка замовлення").inputValue()).match(/ЦІНА ДЛЯ КЛІЄНТА: ([\d\u00a0]+) грн/)?.[1];

  const fillOrder = (name, options) => fillCalculator(page, name, options);

  it("launches an order, shows its number and its card", async () => {
    await fillOrder("Запуск e2e");
    const number = await launchOrder(plant.session);
    await page.getByRole("button", { name: "Картка замовлення" }).click();
    const dialog = page.locator('[role="dialog"]');
    await dialog.getByText("Картка розрахунку: Запуск e2e").waitFor();
    assert.match(await dialog.textContent(), /🏆 ЦІНА ДЛЯ КЛІЄНТА:/);
    await page.screenshot({ path: "/tmp/launch-card.png" });
    // "Друкувати": a window holding only the card, and the print dialog on it.
    await page.evaluate(() => {
      const open = window.open.bind(window);
      window.open = (...args) => {
        const w = open(...args);
        if (w) {
          w.print = () => { window.__printedCard = w.document.querySelector("pre")?.textContent ?? ""; };
          w.close = () => {};
        }
        return w;
      };
    });
    const popup = page.waitForEvent("popup");
    await dialog.getByRole("button", { name: "Друкувати" }).click();
    const win = await popup;
    await page.waitForFunction(() => window.__printedCard !== undefined, null, { timeout: 10000 });
    assert.equal(await win.title(), `Наряд №${number}`);
    assert.match(await page.evaluate(() => window.__printedCard), /🏆 ЦІНА ДЛЯ КЛІЄНТА:/);
    await win.close();
    await dialog.getByRole("button", { name: "Закрити", exact: true }).last().click();

    const orders = await api("/api/CalculatedOrders");
    const order = orders.find((o) => o.orderNumber === number);
    assert.ok(order, `order ${number} is in the register`);
    assert.equal(order.orderName, "Запуск e2e");
    assert.ok(JSON.parse(order.materialsJson).length > 0);
    const repeats = await api("/api/RepeatOrders");
    assert.ok(repeats.some((r) => r.orderNumber === number), "the repeat record is kept");
  });

  it("saves a draft and reloads it into a fresh calculator with the same price", async () => {
    await fillOrder("Чернетка e2e");
    await page.getByRole("button", { name: "РОЗРАХУВАТИ" }).click();
    await nextFrame(page);
    const before = await price();
    assert.ok(before, "priced");
    await page.getByRole("button", { name: "ЗБЕРЕГТИ ЧЕРНЕТКУ" }).click();
    await lastDialog(/Розрахунок збережено в чернетки!/);
    await page.getByText("Холодні прорахунки (Чернетки)").waitFor();
    await page.reload();
    await page.locator('[data-tab="manager"]').click({ timeout: 15000 });
    await page.getByRole("button", { name: /Чернетки попередніх розрахунків/ }).click({ timeout: 15000 });
    await page.getByText("Холодні прорахунки (Чернетки)").waitFor();
    const row = page.locator("tr", { hasText: "Чернетка e2e" });
    await row.getByRole("button", { name: "Завантажити" }).click();
    await lastDialog(/Чернетку "Чернетка e2e" завантажено!/);
    await page.getByRole("button", { name: "РОЗРАХУВАТИ" }).waitFor();
    // The loaded draft is drawn after its alert is dismissed.
    await eventually(price, (p) => p === before, { what: "the same price after reloading the draft" });
  });

  it("launches a laminated order as two orders", async () => {
    await page.getByRole("button", { name: "ОЧИСТИТИ ФОРМУ" }).click();
    await fillOrder("Метал e2e", { bopet: true });
    await page.getByRole("button", { name: "ЗАПУСТИТИ В РОБОТУ" }).click();
    await lastDialog(/Виявлено патерн склеювання/);
    const done = await lastDialog(/Успішно створено 2 наряди!/);
    const base = done.match(/Наряд 1: (\S+)\/1/)[1];
    const orders = await api("/api/CalculatedOrders");
    const lamination = orders.find((o) => o.orderNumber === `${base}/1`);
    const print = orders.find((o) => o.orderNumber === `${base}/2`);
    assert.ok(lamination && print, "both orders exist");
    assert.equal(lamination.orderName, "Металізація для Метал e2e");
    assert.match(lamination.orderDetailsText, /\[PRODUCED_MATERIAL_ID:\d+\]/);
    assert.match(print.orderDetailsText, /➤ Композит: .+ \| .+ \+ BOPET/);
    await page.screenshot({ path: "/tmp/launch-split.png", fullPage: true });
  });
});
