// Prepress against the real plant server: the prepress user opens an order,
// uploads a mockup and a production file, edits the stations, saves and
// approves; the web portal opens with its token and lists the file.
import assert from "node:assert/strict";
import { before, describe, it } from "node:test";
import { notBuilt, usePlant, valueMatching } from "./harness.mjs";
import { PIXEL_PNG as png, attachMockup, uploadLabelFile } from "./steps.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "prepress-e2e-password";
const SECRET = "prepress-e2e-portal-secret";

describe("prepress", { skip: notBuilt("server", "web UI") }, () => {
  const plant = usePlant({ password: PASSWORD, server: { env: { TEVARO_PORTAL_SECRET: SECRET } }, user: "prepress", prompt: SECRET });
  let context;
  let page;

  before(() => {
    ({ context, page } = plant.session);
  });

  const lastDialog = (text) => plant.session.message(text);

  it("uploads, edits stations, saves and approves; the portal lists the file", async () => {
    const order = await plant.session.api("POST", "/api/CalculatedOrders", {
      clientName: "ТОВ Препрес Перевірка",
      orderName: "Йогурт Е2Е",
      quantity: 12000,
      orderStatus: "Новий",
      desiredShipDate: "2027-01-20",
      orderDetailsText: "🏷️ ПАРАМЕТРИ ЕТИКЕТКИ\n➤ Назва: Йогурт Е2Е\n",
      materialsJson: JSON.stringify([{ materialName: "PP білий / 0.330", linearMeters: 900 }, { materialName: "Cyan" }]),
      colorsJson: "[]",
    });

    await page.locator('[data-tab="prepress"]').click();
    const row = page.locator("tbody tr", { hasText: "Йогурт Е2Е" });
    await row.waitFor({ timeout: 15000 });
    await page.screenshot({ path: "build/prepress-queue.png" }).catch(() => {});
    await row.getByText("Йогурт Е2Е").dblclick();
    const editor = page.locator('[role="dialog"]');
    await editor.getByText("Препрес: Йогурт Е2Е").waitFor();

    // The mockup: a small PNG.
    await attachMockup(page, editor);

    // A production file for the label address.
    await uploadLabelFile(page, editor, {
      name: "етикетка йогурт.ai",
      mimeType: "application/postscript",
      buffer: Buffer.from("%!PS label artwork"),
    });
    await lastDialog('Файл для поля "Етикетка" успішно завантажено!');
    const address = await valueMatching(editor.getByLabel("2. Адреса файлу етикетки:"), /^\/api\/Files\/[0-9a-f]{32}$/);

    // Stations: the cyan ink from the materials, plus one more, one mounting for all.
    await valueMatching(editor.getByLabel("Фарба секції 1"), "Cyan");
    await editor.getByText("Додати секцію").click();
    await editor.getByLabel("Фарба секції 2").fill("Лак UV");
    await editor.getByLabel("Один монтаж для всіх:").fill("M-77");
    await editor.getByText("Застосувати").click();
    await editor.getByLabel("Покриття секції 1").fill("35");

    // Save the addresses first so the portal can list the file, then open it.
    await editor.getByText("Зберегти тільки адреси файлів").click();
    await lastDialog("Адреси файлів успішно збережено в базі даних!");
    const popup = context.waitForEvent("page");
    await editor.getByText("🌐 Веб-портал").click();
    const portal = await popup;
    await portal.waitForLoadState();
    assert.match(portal.url(), /\/prepress\/\?token=\d+\.[0-9a-f]{64}$/);
    const portalRow = portal.locator("tbody tr", { hasText: "Йогурт Е2Е" });
    await portalRow.waitFor({ timeout: 10000 });
    const link = portalRow.getByText(/етикетка йогурт\.ai/);
    await link.waitFor();
    const href = await link.getAttribute("href");
    const download = await portal.request.get(new URL(href, plant.server.origin).toString());
    assert.equal(download.status(), 200);
    assert.equal(await download.text(), "%!PS label artwork");
    assert.match(download.headers()["content-disposition"], /^attachment;/);
    await portal.screenshot({ path: "build/prepress-portal.png" }).catch(() => {});
    await portal.close();

    await page.screenshot({ path: "build/prepress-editor.png" }).catch(() => {});
    await editor.getByText("ЗАТВЕРДИТИ ТА ВІДПРАВИТИ НА ВИРОБНИЦТВО").click();
    await lastDialog("Дані препресу успішно збережено!");
    await editor.waitFor({ state: "detached" });
    await page.locator("tbody tr", { hasText: "Йогурт Е2Е" }).waitFor({ state: "detached" });

    const stored = await plant.session.api("GET", `/api/CalculatedOrders/${order.id}`);
    assert.equal(stored.isPrepressApproved, true);
    assert.equal(stored.fileAddressLabel, address);
    assert.deepEqual(JSON.parse(stored.colorsJson), [
      { StationNumber: 1, InkName: "Cyan", ProtocolNumber: "M-77", CoveragePercent: 35, AniloxId: 0 },
      { StationNumber: 2, InkName: "Лак UV", ProtocolNumber: "M-77", CoveragePercent: 0, AniloxId: 0 },
    ]);
    const mockup = await plant.session.api("GET", `/api/CalculatedOrders/${order.id}/mockup`);
    assert.equal(mockup.imageBase64, png.toString("base64"));
  });
});
