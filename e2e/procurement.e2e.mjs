// Procurement against the real plant server: an order short of a material
// raises a request, a receipt and "Резерв матеріалів" cover it, and another
// request is covered by a substitute from a wider roll.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { before, describe, it } from "node:test";
import { ROOT, nextFrame, notBuilt, textMatching, usePlant, valueMatching } from "./harness.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "procurement-e2e-password";
const SHOTS = path.join(ROOT, "build", "screenshots");

describe("procurement requests, cover from stock and substitutes", { skip: notBuilt("server", "web UI") }, () => {
  const plant = usePlant({ password: PASSWORD, user: "storekeeper", tab: "procurement" });
  let page;

  const api = (...args) => plant.session.api(...args);
  const material = (name, width) =>
    api("POST", "/api/Materials", { name, category: "Самоклейка", subCategory: "Е2Е", unit: "м.кв", width, currency: "UAH" });
  const receive = (id, quantity, price) =>
    api("POST", "/api/Stock/operation", {
      MaterialId: id, SupplierId: null, OperationType: "IN", Quantity: quantity, Price: price, Width: 0,
      Comment: "Е2Е прихід", Manager: "Admin", InvoiceNumber: null, InvoiceDate: null,
    });
  const launch = (orderName, m, quantity, linearMeters) =>
    api("POST", "/api/CalculatedOrders", {
      clientName: "ТОВ Постачання Е2Е",
      orderName,
      quantity: 5000,
      orderStatus: "Новий",
      materialsJson: JSON.stringify([{ materialId: m.id, materialName: m.name, calculatedQuantity: quantity, linearMeters }]),
      colorsJson: "[]",
    });
  const requestRow = (orderNumber) => page.locator("tbody tr", { hasText: orderNumber }).first();

  before(async () => {
    ({ page } = plant);
    await page.getByText("Заявки на закупівлю (Постачання)").waitFor();
    fs.mkdirSync(SHOTS, { recursive: true });
  });

  it("covers a short order from stock after a receipt, and books a substitute for another", async () => {
    const narrow = await material("Е2Е Напівглянець / 0.330", 0.33);
    const wide = await material("Е2Е Напівглянець / 0.450", 0.45);
    await receive(wide.id, 450, 20); // 1000 running metres

    const short = await launch("Мед Е2Е", narrow, 66, 200);
    await page.getByRole("button", { name: "Оновити", exact: true }).click();
    const row = requestRow(short.orderNumber);
    await row.waitFor();
    await textMatching(row, /66 м\.кв/);
    await textMatching(row, /Нова/);

    await receive(narrow.id, 100, 12);
    await page.getByRole("button", { name: "Резерв матеріалів" }).click();
    await page.getByText(/Аналіз залишків завершено! Покрито заявок: [1-9]/).waitFor();
    await page.locator("tbody tr", { hasText: short.orderNumber }).filter({ hasText: "Отримано" }).waitFor();

    // The 100 m² are claimed now: the next order of the narrow web lacks 330 m², 1000 m.
    const substituted = await launch("Сир Е2Е", narrow, 330 + 34, 1100);
    await page.getByRole("button", { name: "Оновити", exact: true }).click();
    const second = requestRow(substituted.orderNumber);
    await second.waitFor();
    await second.getByText("Сир Е2Е").click();
    await page.getByText(/Деталі заявки #/).waitFor();
    await page.getByRole("button", { name: "Підібрати заміну" }).click();
    const dialog = page.locator('[role="dialog"]');
    await dialog.getByText("Сумісні матеріали на складі (ширші або аналогічні)").waitFor();
    // The stock to choose from comes with an answer of its own.
    await textMatching(dialog, /Е2Е Напівглянець \/ 0\.450/);
    await textMatching(dialog, /330 мм/);
    await dialog.getByRole("button", { name: "🤖 Авто-підбір залишків" }).click();
    await nextFrame(page);
    // 1000 free metres for a need of about 997: auto-pick never splits a roll,
    // so the quick button completes the need from it.
    const field = dialog.getByLabel("Виділити (м.п.): Е2Е Напівглянець / 0.450");
    assert.equal(await field.inputValue(), "");
    await dialog.getByText(/Залишилось розподілити/).waitFor();
    await dialog.getByRole("button", { name: "Доповнити" }).click();
    await valueMatching(field, (v) => v !== "", { what: "the quick button's metres" });
    await page.screenshot({ path: path.join(SHOTS, "procurement-substitution.png") });
    await dialog.getByRole("button", { name: "Провести заміну" }).click();
    await page.getByText("Заміну успішно проведено!").waitFor();
    await page.locator("tbody tr", { hasText: substituted.orderNumber }).filter({ hasText: "Виконано (Заміна)" }).waitFor();

    const order = await api("GET", `/api/CalculatedOrders/${substituted.id}`);
    const entry = JSON.parse(order.materialsJson)[0];
    assert.equal(entry.SubstitutedMaterialName, wide.name);
    assert.ok(entry.SubstitutedCalculatedQuantity > 0, JSON.stringify(entry));
    const after = (await api("GET", "/api/Materials")).find((m) => m.id === wide.id);
    assert.ok(after.reservedQuantity > 0, "the wider roll is reserved for the order");
    await page.screenshot({ path: path.join(SHOTS, "procurement-list.png") });
  });
});
