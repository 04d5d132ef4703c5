// Pantone mixing from the press: the operator opens the recipe dialog from a
// print station, the stored recipe loads under its asterisk name, is fitted
// and scaled, and the mix books the base inks out and the Pantone ink in at
// the computed cost, all at once.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { ROOT, notBuilt, openAs, startServer } from "./harness.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "inks-e2e-password";
const SHOTS = path.join(ROOT, "build", "screenshots");

describe("Pantone ink mixing", { skip: notBuilt("server", "web UI") }, () => {
  let server;
  let session;
  let page;
  const messages = [];

  const api = async (method, url, data) => {
    const res = await page.request.fetch(`${server.origin}${url}`, { method, data });
    assert.ok(res.ok(), `${method} ${url}: ${res.status()} ${await res.text()}`);
    const text = await res.text();
    return text ? JSON.parse(text) : null;
  };
  const material = async (id) => (await api("GET", "/api/stock/materials")).find((m) => m.id === id);

  before(async () => {
    server = await startServer({ env: { TEVARO_DEMO_PASSWORD: PASSWORD } });
    session = await openAs(server, { user: "operator", password: PASSWORD, tab: "production" });
    page = session.page;
    page.on("dialog", (d) => messages.push(d.message()));
    fs.mkdirSync(SHOTS, { recursive: true });
  });

  after(async () => {
    await session?.context.close();
    await session?.browser.close();
    await server?.stop();
  });

  it("loads, fits, scales and mixes a recipe into stock", async () => {
    const inks = (await api("GET", "/api/stock/materials")).filter(
      (m) => /фарб/i.test(m.category || "") && !/pantone/i.test(m.name) && m.quantity > 2 && m.averagePrice > 0,
    );
    assert.ok(inks.length >= 2, "the demo warehouse holds base inks");
    const [a, b] = inks;
    await api("POST", "/api/stock/recipe", {
      PantoneName: "Pantone 4975*",
      Components: [
        { MaterialId: a.id, QuantityGrams: 600 },
        { MaterialId: b.id, QuantityGrams: 400 },
      ],
    });
    const order = await api("POST", "/api/CalculatedOrders", {
      clientName: "ТОВ Фарби Е2Е",
      orderName: "Пантон Е2Е",
      quantity: 1000,
      orderStatus: "Новий",
      colorsJson: JSON.stringify([{ StationNumber: 1, InkName: "Pantone 4975", AniloxId: 0, ProtocolNumber: "" }]),
      estimatedPrintMinutes: 30,
    });
    await api("PUT", `/api/CalculatedOrders/${order.id}/status?status=${encodeURIComponent("Затверджено")}`);
    await api("PUT", `/api/CalculatedOrders/${order.id}/send-to-production`);

    await page.getByRole("button", { name: "ДРУК", exact: true }).click();
    await page.locator(`[data-job-id="${order.id}"]`).click();
    await page.getByText(`НАРЯД НА ДРУК: ${order.orderNumber}`).waitFor();
    await page.locator('[data-station="1"]').getByTitle("Змішувач Pantone").click();

    const dialog = page.locator("#ink-recipe");
    await dialog.getByText("Заміс фарби Pantone").waitFor();
    const name = dialog.getByLabel("Назва нової фарби Pantone");
    const grams = (n) => dialog.getByLabel(`Вага компонента ${n}`);
    // The station's name finds the recipe stored with the asterisk.
    await page.waitForFunction(() => document.querySelector("#ink-name")?.value === "Pantone 4975*");
    assert.equal(await grams(1).inputValue(), "600");
    assert.equal(await grams(2).inputValue(), "400");

    await grams(1).fill("300");
    await dialog.locator('[data-part="fit"]').first().click();
    assert.equal(await grams(2).inputValue(), "200");
    await dialog.locator("#ink-target").fill("1500");
    await dialog.getByRole("button", { name: "Змінити" }).click();
    assert.equal(await grams(1).inputValue(), "900");
    assert.equal(await grams(2).inputValue(), "600");
    const cost = (0.9 * a.averagePrice + 0.6 * b.averagePrice) / 1.5;
    const shown = await dialog.locator('[data-part="cost-per-kg"]').textContent();
    assert.equal(
      shown,
      `${cost.toLocaleString("uk-UA", { minimumFractionDigits: 2, maximumFractionDigits: 2 }).replace(/\s/g, "\u00a0")} грн/кг`,
    );
    await page.screenshot({ path: path.join(SHOTS, "ink-recipe.png") });

    await dialog.getByRole("button", { name: "Змішати та внести на склад" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.ok(messages.includes('Фарба "Pantone 4975*" успішно замішана та оприбуткована!'), JSON.stringify(messages));
    assert.equal(await page.getByLabel("Фарба секції 1").inputValue(), "Pantone 4975*", "the station takes the ink");
    assert.equal(await name.count(), 0);

    const [aAfter, bAfter] = [await material(a.id), await material(b.id)];
    assert.ok(Math.abs(aAfter.quantity - (a.quantity - 0.9)) < 1e-6, `${a.name}: ${a.quantity} → ${aAfter.quantity}`);
    assert.ok(Math.abs(bAfter.quantity - (b.quantity - 0.6)) < 1e-6, `${b.name}: ${b.quantity} → ${bAfter.quantity}`);
    const pantone = (await api("GET", "/api/stock/materials")).find((m) => m.name === "Pantone 4975*");
    assert.ok(pantone, "the Pantone ink has a card");
    assert.equal(pantone.category, "Фарба");
    assert.ok(Math.abs(pantone.quantity - 1.5) < 1e-6);
    assert.ok(Math.abs(pantone.averagePrice - cost) < 0.01, `${pantone.averagePrice} vs ${cost}`);
    const recipe = await api("GET", `/api/stock/recipe/${encodeURIComponent("Pantone 4975*")}`);
    assert.deepEqual(recipe.map((c) => c.totalQuantity), [900, 600]);
  });
});
