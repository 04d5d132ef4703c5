// The warehouse against the real plant server: the storekeeper finds a
// material, writes some off and sees the balance and history follow, then
// opens a reserving order's details and releases its reservation.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { ROOT, notBuilt, openAs, pollPage, startServer } from "./harness.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "warehouse-e2e-password";
const CODE = "24680";
const SHOTS = path.join(ROOT, "build", "screenshots");

describe("warehouse balances and reservations", { skip: notBuilt("server", "web UI") }, () => {
  let server;
  let session;
  let page;

  const api = async (method, url, data) => {
    const res = await page.request.fetch(`${server.origin}${url}`, { method, data });
    assert.ok(res.ok(), `${method} ${url}: ${res.status()} ${await res.text()}`);
    return res.status() === 204 ? null : res.json();
  };
  const material = async (id) => (await api("GET", "/api/Materials")).find((m) => m.id === id);

  before(async () => {
    server = await startServer({ env: { TEVARO_DEMO_PASSWORD: PASSWORD, TEVARO_DEMO_WMS_CODE: CODE } });
    session = await openAs(server, { user: "storekeeper", password: PASSWORD, tab: "wms", title: "WMS Склад" });
    page = session.page;
    fs.mkdirSync(SHOTS, { recursive: true });
  });

  after(async () => {
    await session?.context.close();
    await session?.browser.close();
    await server?.stop();
  });

  it("writes off a material, shows the new balance and history, and releases a reservation", async () => {
    const materials = await api("GET", "/api/Materials");
    const paper = materials.find((m) => m.quantity > 50 && /м\.кв|м2/.test(m.unit || "") && m.width > 0);
    assert.ok(paper, "the demo plant has a square-metre material in stock");
    const order = await api("POST", "/api/CalculatedOrders", {
      clientName: "ТОВ Склад Е2Е",
      orderName: "Резерв Е2Е",
      quantity: 1000,
      orderStatus: "Новий",
      materialsJson: JSON.stringify([
        { MaterialId: paper.id, MaterialName: paper.name, CalculatedQuantity: 7, Unit: paper.unit, LinearMeters: 14 },
      ]),
      colorsJson: "[]",
    });

    // The racks and rolls need the access code; a wrong one is refused with the server's text.
    await page.locator("#wms-code").fill("11111");
    await page.getByRole("button", { name: "Увійти до складу" }).click();
    await page.getByText("Невірний код доступу складу").first().waitFor();
    assert.ok(await page.locator('[data-tab="wms"]').isVisible(), "still logged in");
    await page.locator("#wms-code").fill(CODE);
    await page.getByRole("button", { name: "Змінити" }).click();

    await page.getByPlaceholder("Шукати за назвою матеріалу чи постачальником...").fill(paper.name);
    const row = page.locator("tbody tr", { hasText: paper.name }).first();
    await row.waitFor();
    const reservedText = ((paper.reservedQuantity || 0) + 7)
      .toLocaleString("uk-UA", { minimumFractionDigits: 3, maximumFractionDigits: 3 })
      .replace(/\s/g, "\u00a0");
    assert.ok((await row.textContent()).includes(reservedText), "the new order's reservation shows");
    const dark = await page.evaluate(() => document.documentElement.classList.contains("dark"));
    await page.evaluate(() => document.documentElement.classList.remove("dark"));
    await page.screenshot({ path: path.join(SHOTS, "warehouse-balances-light.png") });
    await page.evaluate(() => document.documentElement.classList.add("dark"));
    await page.screenshot({ path: path.join(SHOTS, "warehouse-balances-dark.png") });
    await page.evaluate((on) => document.documentElement.classList.toggle("dark", on), dark);

    await row.click();
    await page.getByRole("button", { name: "- Витрата" }).click();
    const dialog = page.locator('[role="dialog"]');
    await dialog.getByText("Реєстрація витрати матеріалу").waitFor();
    await dialog.getByLabel("Кількість для списання").fill("3,5");
    await dialog.getByLabel("Коментар / Причина").fill("Брак друку Е2Е");
    await dialog.getByRole("button", { name: "Провести витрату" }).click();
    await page.getByText("Витрату успішно зареєстровано!").waitFor();
    const after = await material(paper.id);
    assert.ok(Math.abs(after.quantity - (paper.quantity - 3.5)) < 1e-6, `balance ${after.quantity}`);
    await pollPage(page, (q) => {
      const t = q.toLocaleString("uk-UA", { minimumFractionDigits: 3, maximumFractionDigits: 3 }).replace(/\s/g, "\u00a0");
      return [...document.querySelectorAll("tbody tr")].some((r) => r.textContent.includes(t));
    }, {
      arg: paper.quantity - 3.5,
      what: "the new balance in the table",
    });

    await page.getByRole("button", { name: "Історія", exact: true }).click();
    const history = page.locator('[role="dialog"]');
    await history.getByText("Брак друку Е2Е").waitFor();
    assert.match(await history.textContent(), /Витрата/);
    assert.match(await history.textContent(), /-3,500/);
    await history.getByRole("button", { name: "Закрити" }).first().click();

    await page.getByRole("tab", { name: "Зарезервовані матеріали" }).click();
    await page.getByPlaceholder("Пошук за замовленням, клієнтом чи матеріалом...").fill("Склад Е2Е");
    const reserved = page.locator("tbody tr", { hasText: order.orderNumber });
    await reserved.waitFor();
    await reserved.getByText("ТОВ Склад Е2Е").dblclick();
    const details = page.locator('[role="dialog"]');
    await details.getByText("Загальна інформація").waitFor();
    assert.match(await details.textContent(), /Довжина: 14 м\.п\./);
    await details.getByRole("button", { name: "Скасувати резерв" }).click();
    await page.getByText("Резерв успішно знято!").waitFor();
    await page.getByText("Нічого не знайдено за вашим запитом").waitFor();
    const released = await material(paper.id);
    assert.equal(released.reservedQuantity ?? 0, paper.reservedQuantity ?? 0);
  });

  it("creates a location, places a receipt's rolls on it by barcode and shows them on the map", async () => {
    const materials = await api("GET", "/api/Materials");
    const paper = materials.find((m) => /м\.кв|м2/.test(m.unit || "") && m.width > 0);
    const receipt = await api("POST", "/api/Stock/operation", {
      MaterialId: paper.id, OperationType: "IN", Quantity: 300, Price: 10, Width: 0,
      Comment: "Е2Е рулони", Manager: "", InvoiceNumber: "РН-Е2Е", InvoiceDate: "2026-12-20T00:00:00.000Z",
    });
    const rolls = await api("POST", "/api/Wms/rolls/bulk", [1, 2, 3].map(() => ({
      MaterialId: receipt.TargetMaterialId, InitialQuantity: 100, CurrentQuantity: 100,
      Status: "На складі", RackId: null, InvoiceId: receipt.HistoryId,
    })));
    assert.equal(rolls.length, 3);

    await page.getByRole("tab", { name: "Управління складом (WMS)" }).click();
    await page.getByRole("button", { name: "Додати локацію" }).click();
    await page.getByLabel("Назва локації (напр. D-2-1)").fill("e-3-2");
    await page.getByRole("button", { name: "Створити" }).click();
    await page.getByText("Стелаж/локацію успішно створено!").waitFor();
    // A second one differing only in case is refused by the client before any request.
    await page.getByRole("button", { name: "Додати локацію" }).click();
    await page.getByLabel("Назва локації (напр. D-2-1)").fill(" E-3-2 ");
    await page.getByRole("button", { name: "Створити" }).click();
    await page.getByText("Локація з такою назвою вже існує!").waitFor();
    await page.getByRole("button", { name: "Скасувати" }).click();

    await page.getByRole("tab", { name: "Стелаж e" }).click();
    await page.locator('[data-location="e-3-2"]').click();
    await page.getByRole("button", { name: "Розмістити рулони" }).click();
    const scan = page.getByLabel("Штрихкод рулону");
    for (const r of rolls) {
      await scan.fill(r.Barcode);
      await scan.press("Enter");
      await page.locator('[role="dialog"]').getByText(`✓ ${r.Barcode}`).waitFor();
    }
    await scan.fill("ROLL-NOSUCHROLL");
    await scan.press("Enter");
    await page.getByText("Рулон ROLL-NOSUCHROLL не знайдено на складі").waitFor();
    await page.getByRole("button", { name: "Готово" }).click();

    const card = page.locator('[data-location="e-3-2"]');
    await card.getByText("Рулонів: 3").waitFor();
    for (const r of rolls) await card.locator(`[data-roll="${r.Barcode}"]`).waitFor();
    await page.screenshot({ path: path.join(SHOTS, "warehouse-shelf-map.png") });
    const placed = await api("GET", `/api/wms/info/${rolls[0].Barcode}`);
    assert.equal(placed.RackName, "e-3-2");
  });
});
