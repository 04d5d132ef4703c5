// The warehouse against the real plant server: the storekeeper finds a
// material, writes some off and sees the balance and history follow, then
// opens a reserving order's details and releases its reservation; books a
// receipt in rolls through the form, prints their labels, puts them on a
// location, corrects the receipt and deletes it.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { before, describe, it } from "node:test";
import { ROOT, countOf, eventually, notBuilt, pollPage, textMatching, usePlant } from "./harness.mjs";
import { addLocation, enterWarehouseCode, placeRolls } from "./steps.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "warehouse-e2e-password";
const CODE = "24680";
const SHOTS = path.join(ROOT, "build", "screenshots");

describe("warehouse balances and reservations", { skip: notBuilt("server", "web UI") }, () => {
  const plant = usePlant({ password: PASSWORD, server: { env: { TEVARO_DEMO_WMS_CODE: CODE } }, user: "storekeeper", tab: "wms", title: "WMS Склад" });
  let page;

  const api = (...args) => plant.session.api(...args);
  const material = async (id) => (await api("GET", "/api/Materials")).find((m) => m.id === id);

  before(async () => {
    ({ page } = plant);
    fs.mkdirSync(SHOTS, { recursive: true });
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
    // The balances were read before the order was made: its reservation comes with the next update.
    await textMatching(row, (t) => t.includes(reservedText), { what: "the new order's reservation" });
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
    await textMatching(history, /Витрата/);
    await textMatching(history, /-3,500/);
    await history.getByRole("button", { name: "Закрити" }).first().click();

    await page.getByRole("tab", { name: "Зарезервовані матеріали" }).click();
    await page.getByPlaceholder("Пошук за замовленням, клієнтом чи матеріалом...").fill("Склад Е2Е");
    const reserved = page.locator("tbody tr", { hasText: order.orderNumber });
    await reserved.waitFor();
    await reserved.getByText("ТОВ Склад Е2Е").dblclick();
    const details = page.locator('[role="dialog"]');
    await details.getByText("Загальна інформація").waitFor();
    await textMatching(details, /Довжина: 14 м\.п\./);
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

    await addLocation(page, "e-3-2");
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

  // Prints what the open label dialog shows: the print window is caught (its
  // print and close calls are held off) and saved as PDF.
  const printDialog = async (name) => {
    await page.evaluate(() => {
      if (window.__printHook) return;
      window.__printHook = true;
      const open = window.open.bind(window);
      window.open = (...args) => {
        const w = open(...args);
        if (w) {
          w.print = () => {
            window.__printed = (window.__printed || 0) + 1;
          };
          w.close = () => {};
        }
        return w;
      };
    });
    const before = await page.evaluate(() => window.__printed || 0);
    const popup = page.waitForEvent("popup");
    await page.locator('[role="dialog"]').getByRole("button", { name: "Друк", exact: true }).click();
    const win = await popup;
    await pollPage(page, (n) => (window.__printed || 0) > n, { arg: before, what: "the print dialog" });
    assert.equal(await win.title(), "Друк WMS");
    const pdf = path.join(SHOTS, `${name}.pdf`);
    await win.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
    await win.close();
    const info = execFileSync("pdfinfo", ["-l", "999", pdf], { encoding: "utf8" });
    const sizes = [...info.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/g)].map((m) => [+m[1], +m[2]]);
    // Pages of an earlier run must not be read as this one's.
    for (const f of fs.readdirSync(SHOTS)) if (f.startsWith(`${name}-`) && f.endsWith(".png")) fs.rmSync(path.join(SHOTS, f));
    execFileSync("pdftoppm", ["-r", "150", "-png", pdf, path.join(SHOTS, name)]);
    const images = fs
      .readdirSync(SHOTS)
      .filter((f) => f.startsWith(`${name}-`) && f.endsWith(".png"))
      .sort()
      .map((f) => path.join(SHOTS, f));
    return { sizes, images };
  };
  const decode = (image) =>
    execFileSync("zbarimg", ["--quiet", "--raw", image], { encoding: "utf8" }).trim().split("\n").filter(Boolean);
  const mm = (pts) => (pts * 25.4) / 72;

  it("books a receipt in rolls, prints their labels, shelves them, corrects and deletes it", async () => {
    const materials = await api("GET", "/api/Materials");
    const paper = materials.find((m) => /м\.кв|м2/.test(m.unit || "") && m.width > 0);
    assert.ok(paper, "a square-metre material with a width");
    const start = paper.quantity;
    if (await page.getByText("Код доступу складу").isVisible()) await enterWarehouseCode(page, CODE);

    await page.getByRole("tab", { name: "Прихідні накладні (Журнал)" }).click();
    await page.getByRole("button", { name: "Створити приходну накладну" }).click();
    const form = page.locator('[role="dialog"]');
    await form.getByText("Нова прихідна накладна").waitFor();
    await form.getByLabel("Категорія (Фільтр)").selectOption("");
    await form.getByLabel("Оберіть матеріал").selectOption(String(paper.id));
    await form.getByLabel("Ціна (за од.)").fill("ціна");
    await form.getByText("Ціна: Введіть число").waitFor();
    await form.getByLabel("Ціна (за од.)").fill("11,5");
    await form.getByLabel("Номер видаткової накладної").fill("РН-Е2Е-ФОРМА");
    await form.getByLabel("Створити WMS етикетки для рулонів").check();
    await form.getByLabel("Кільк. рулонів").fill("3");
    await form.getByLabel("Розмір").fill("200");
    const booked = 3 * 200 * paper.width;
    await pollPage(page, (q) => Math.abs(Number(document.getElementById("receipt-quantity").value) - q) < 1e-6, {
      arg: booked,
      what: "the quantity made by the roll groups",
    });
    await form.screenshot({ path: path.join(SHOTS, "warehouse-receipt-form.png") });
    await form.getByRole("button", { name: "Зберегти" }).click();
    await page.getByText("Прихід оформлено та створено рулони!").waitFor();

    const labels = page.locator('[role="dialog"]');
    await labels.getByText("Друк етикеток рулонів").waitFor();
    await countOf(labels.locator("svg[data-qr]"), 3);
    const barcodes = await labels.locator("svg[data-qr]").evaluateAll((els) => els.map((e) => e.dataset.qr));
    assert.equal(barcodes.length, 3);
    // The page's encoder writes level H in the symbol's format bits.
    const level = await page.evaluate((t) => {
      const bits = globalThis.__tevaroQr(t);
      const size = Math.sqrt(bits.length);
      return ((+bits[8 * size] ^ 1) << 1) | +bits[8 * size + 1];
    }, barcodes[0]);
    assert.equal(level, 2, "error-correction level H");
    await labels.screenshot({ path: path.join(SHOTS, "warehouse-roll-labels.png") });

    const printed = await printDialog("warehouse-roll-labels");
    assert.equal(printed.sizes.length, 3, "one page per label");
    for (const [w, h] of printed.sizes) {
      assert.ok(Math.abs(mm(w) - 110) < 0.5 && Math.abs(mm(h) - 110) < 0.5, `page ${mm(w)} × ${mm(h)} mm`);
    }
    const decoded = printed.images.flatMap(decode);
    assert.deepEqual(decoded.sort(), [...barcodes].sort(), "each printed label decodes to its roll");
    await labels.getByRole("button", { name: "Закрити" }).last().click();
    assert.ok(Math.abs((await material(paper.id)).quantity - (start + booked)) < 1e-6, "booked");

    // The rolls go on a new location by barcode and show on its shelf.
    await addLocation(page, "F-2-1");
    await placeRolls(page, "F-2-1", barcodes);
    const card = page.locator('[data-location="F-2-1"]');
    await card.getByText("Рулонів: 3").waitFor();

    await page.getByRole("button", { name: "Друк QR локації" }).click();
    const location = await printDialog("warehouse-location-label");
    assert.equal(location.sizes.length, 1);
    assert.match(decode(location.images[0])[0], /^RACK-[0-9A-F]{8}$/);
    await page.locator('[role="dialog"]').getByRole("button", { name: "Закрити" }).last().click();

    await page.getByRole("button", { name: "Друк вмісту локації" }).click();
    await page.locator('[role="dialog"]').getByText("1. ").first().waitFor();
    const content = await printDialog("warehouse-location-content");
    assert.ok(content.sizes.length >= 1);
    for (const [w, h] of content.sizes) {
      assert.ok(Math.abs(mm(w) - 210) < 1 && Math.abs(mm(h) - 297) < 1, `A4 portrait, not ${mm(w)} × ${mm(h)} mm`);
    }
    const text = execFileSync("pdftotext", [path.join(SHOTS, "warehouse-location-content.pdf"), "-"], { encoding: "utf8" });
    for (const code of barcodes) assert.ok(text.includes(code), `${code} in the content list`);
    await page.locator('[role="dialog"]').getByRole("button", { name: "Закрити" }).last().click();

    // Correcting the receipt's quantity moves the balance; deleting takes it back.
    await page.getByRole("tab", { name: "Прихідні накладні (Журнал)" }).click();
    await page.getByPlaceholder("Пошук за матеріалом, накладною, постачальником...").fill("РН-Е2Е-ФОРМА");
    const row = page.locator("tbody tr", { hasText: "РН-Е2Е-ФОРМА" });
    await row.waitFor();
    await row.getByTitle("Редагувати").click();
    const edit = page.locator('[role="dialog"]');
    await edit.getByText("Редагувати прихідну накладну").waitFor();
    await eventually(() => edit.getByLabel("Кількість").inputValue(), (v) => Math.abs(Number(v) - booked) < 1e-6, {
      what: "the receipt's quantity in the form",
    });
    await edit.getByLabel("Кількість").fill(String(booked + 40));
    await edit.getByRole("button", { name: "Зберегти" }).click();
    await page.getByText("Накладну успішно змінено!").waitFor();
    assert.ok(Math.abs((await material(paper.id)).quantity - (start + booked + 40)) < 1e-6, "corrected");
    await page.getByRole("tab", { name: "Складські залишки" }).click();
    await page.getByPlaceholder("Шукати за назвою матеріалу чи постачальником...").fill(paper.name);
    const balance = (start + booked + 40)
      .toLocaleString("uk-UA", { minimumFractionDigits: 3, maximumFractionDigits: 3 })
      .replace(/\s/g, "\u00a0");
    await page.locator("tbody tr", { hasText: paper.name }).filter({ hasText: balance }).first().waitFor();

    await page.getByRole("tab", { name: "Прихідні накладні (Журнал)" }).click();
    await page.getByPlaceholder("Пошук за матеріалом, накладною, постачальником...").fill("РН-Е2Е-ФОРМА");
    await page.locator("tbody tr", { hasText: "РН-Е2Е-ФОРМА" }).getByTitle("Видалити").click();
    await page.getByText("Накладну успішно видалено!").waitFor();
    await page.getByText("Накладних не знайдено").waitFor();
    assert.ok(Math.abs((await material(paper.id)).quantity - start) < 1e-6, "deleted");
    await page.getByRole("tab", { name: "Управління складом (WMS)" }).click();
    await page.locator('[data-location="F-2-1"]').getByText("Рулонів: 0").waitFor();
  });
});
