// Pantone mixing end to end. From the prepress editor: the prepress user
// opens the recipe dialog from a station's "🎨", loads the stored recipe by
// typing its name, fits and scales it and mixes; the station takes the ink,
// and the storekeeper's balances show the base inks reduced and the Pantone
// ink received at the cost the recipe gives. From a print station: the
// operator's station hands its ink name in and the recipe loads under its
// asterisk name.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { before, describe, it } from "node:test";
import { isDeepStrictEqual } from "node:util";
import { ROOT, eventually, logIn, logOut, notBuilt, openTab, usePlant, valueMatching } from "./harness.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "inks-e2e-password";
const SHOTS = path.join(ROOT, "build", "screenshots");

const uk = (v, min, max) =>
  v.toLocaleString("uk-UA", { minimumFractionDigits: min, maximumFractionDigits: max }).replace(/\s/g, "\u00a0");
const near = (actual, expected, what, tolerance = 1e-6) =>
  assert.ok(Math.abs(actual - expected) < tolerance, `${what}: ${actual}, expected ${expected}`);

// The recipe dialog's arithmetic, done here from the recipe rather than read
// from the screen: fitting re-bases the other rows on the stored amounts,
// scaling multiplies every row, each rounded to whole grams.
const fitted = (stored, row, grams) => stored.map((g, i) => (i === row ? grams : Math.round((g * grams) / stored[row])));
const scaled = (rows, target) => {
  const total = rows.reduce((s, g) => s + g, 0);
  return rows.map((g) => Math.round((g * target) / total));
};
const costPerKg = (rows, inks) =>
  rows.reduce((s, g, i) => s + (g / 1000) * inks[i].averagePrice, 0) / (rows.reduce((s, g) => s + g, 0) / 1000);

describe("Pantone ink mixing", { skip: notBuilt("server", "web UI") }, () => {
  const plant = usePlant({ password: PASSWORD });
  let session;

  const api = (...args) => session.api(...args);
  const materials = () => api("GET", "/api/stock/materials");
  // Base inks with stock and a price, none of the Pantone inks.
  const baseInks = async () =>
    (await materials()).filter(
      (m) => /фарб/i.test(m.category || "") && !/pantone/i.test(m.name) && m.quantity > 2 && m.averagePrice > 0,
    );
  // Two of the base inks (`pick` chooses), stored with `grams` as the recipe `name`.
  const seedRecipe = async (name, grams, pick) => {
    const inks = pick(await baseInks());
    assert.equal(inks.length, 2, "the demo warehouse holds base inks");
    await api("POST", "/api/stock/recipe", {
      PantoneName: name,
      Components: inks.map((ink, i) => ({ MaterialId: ink.id, QuantityGrams: grams[i] })),
    });
    return inks;
  };
  // An order whose print stations carry `stationInks`, in turn.
  const newOrder = (orderName, stationInks, fields = {}) =>
    api("POST", "/api/CalculatedOrders", {
      clientName: "ТОВ Фарби Е2Е",
      orderName,
      quantity: 1000,
      orderStatus: "Новий",
      colorsJson: JSON.stringify(
        stationInks.map((InkName, i) => ({ StationNumber: i + 1, InkName, AniloxId: 0, ProtocolNumber: "" })),
      ),
      ...fields,
    });

  before(() => fs.mkdirSync(SHOTS, { recursive: true }));

  // In the open dialog: checks the loaded rows, types `grams` into row
  // `row` and fits, scales to `target`, checks the totals shown and mixes.
  // Returns the grams mixed, their total and the cost per kilogram.
  async function fitScaleAndMix(page, { inks, stored, row, grams, target, name }) {
    const dialog = page.locator("#ink-recipe");
    const weight = (n) => dialog.getByLabel(`Вага компонента ${n}`);
    // The dialog redraws on the next frame: each figure is waited for.
    const shown = () => Promise.all(inks.map((_, i) => weight(i + 1).inputValue()));
    const values = async (expected, what) => {
      const want = expected.map(String);
      await eventually(shown, (now) => isDeepStrictEqual(now, want), { what });
    };
    await values(stored, "the stored recipe is loaded");
    assert.equal(await dialog.getByText("Рецепт", { exact: true }).count(), inks.length);

    await weight(row + 1).fill(String(grams));
    await dialog.locator(`[data-row="${row + 1}"] [data-part="fit"]`).click();
    const afterFit = fitted(stored, row, grams);
    await values(afterFit, "fitted to the recipe's proportions");

    await dialog.locator("#ink-target").fill(String(target));
    await dialog.getByRole("button", { name: "Змінити" }).click();
    const mixed = scaled(afterFit, target);
    await values(mixed, "scaled to the target weight");
    const total = mixed.reduce((s, g) => s + g, 0);
    assert.equal(await dialog.locator('[data-part="total-weight"]').textContent(), `${uk(total, 0, 3)} г`);
    const cost = costPerKg(mixed, inks);
    assert.equal(await dialog.locator('[data-part="cost-per-kg"]').textContent(), `${uk(cost, 2, 2)} грн/кг`);

    const since = session.messages.length;
    await dialog.getByRole("button", { name: "Змішати та внести на склад" }).click();
    await session.message(`Фарба "${name}" успішно замішана та оприбуткована!`, { since });
    await dialog.waitFor({ state: "detached" });
    return { mixed, total, cost };
  }

  it("from the prepress editor: mixes a stored recipe, and the storekeeper sees the stock follow", async () => {
    // The order and the recipe are there before the queue opens.
    session = await plant.open({ user: "prepress" });
    const { page } = session;
    // Stored without the asterisk: the typed name with one finds it.
    const stored = [250, 750];
    const inks = await seedRecipe("Pantone 3425", stored, (all) => all.slice(0, 2));
    const order = await newOrder("Пантон Препрес Е2Е", ["Black", ""]);
    await openTab(page, "prepress", "Технічна перевірка макетів");
    const row = page.locator("tbody tr", { hasText: "Пантон Препрес Е2Е" });
    await row.getByText("Пантон Препрес Е2Е").dblclick({ timeout: 15000 });
    const editor = page.locator('[role="dialog"]', { hasText: "Препрес: Пантон Препрес Е2Е" });
    await editor.getByText("Препрес: Пантон Препрес Е2Е").waitFor();
    await editor.getByLabel("Фарба секції 2").waitFor();
    await editor.getByTitle("Відкрити Pantone міксер").nth(1).click();

    const dialog = page.locator("#ink-recipe");
    await dialog.getByText("Заміс фарби Pantone").waitFor();
    const name = dialog.getByLabel("Назва нової фарби Pantone");
    assert.equal(await name.inputValue(), "Pantone ", "prepress hands no name in");
    await dialog.locator("#ink-row-1 option", { hasText: inks[0].name }).first().waitFor({ state: "attached" });
    await name.fill("Pantone 3425*");
    await name.press("Enter");
    await page.waitForFunction(() => document.querySelector("#ink-name")?.value === "Pantone 3425");
    await page.screenshot({ path: path.join(SHOTS, "ink-recipe-prepress.png") });

    const mix = { inks, stored, row: 1, grams: 450, target: 1250, name: "Pantone 3425" };
    const { mixed, total, cost } = await fitScaleAndMix(page, mix);
    // The editor is redrawn after the mix's alert is dismissed.
    await valueMatching(editor.getByLabel("Фарба секції 2"), "Pantone 3425", { what: "the station takes the ink" });
    assert.equal(await editor.getByLabel("Фарба секції 1").inputValue(), "Black", "the other station keeps its ink");
    assert.deepEqual(
      (await api("GET", `/api/stock/recipe/${encodeURIComponent("Pantone 3425")}`)).map((c) => c.totalQuantity),
      mixed,
      "the mix is the recipe now",
    );
    // Approved without a mockup (the confirm is accepted): the order keeps the ink.
    await editor.getByText("ЗАТВЕРДИТИ ТА ВІДПРАВИТИ НА ВИРОБНИЦТВО").click();
    await session.message("Дані препресу успішно збережено!");
    await editor.waitFor({ state: "detached" });
    const saved = JSON.parse((await api("GET", `/api/CalculatedOrders/${order.id}`)).colorsJson);
    assert.deepEqual(
      saved.map((s) => s.InkName),
      ["Black", "Pantone 3425"],
    );

    // The storekeeper's balances, read off the screen.
    await logOut(page);
    await logIn(page, { user: "storekeeper", password: PASSWORD });
    await openTab(page, "wms", "WMS Склад");
    const search = page.getByPlaceholder("Шукати за назвою матеріалу чи постачальником...");
    const line = async (material) => {
      await search.fill(material);
      const cells = page.locator("tbody tr").filter({ has: page.getByRole("cell", { name: material, exact: true }) });
      await cells.first().waitFor({ timeout: 15000 });
      assert.equal(await cells.count(), 1, `one balance line of ${material}`);
      const [, , , quantity, , , unit, , , , average] = await cells.locator("td").allTextContents();
      return { quantity, unit, average };
    };
    for (const [i, ink] of inks.entries()) {
      const shown = await line(ink.name);
      assert.equal(shown.quantity, uk(ink.quantity - mixed[i] / 1000, 3, 3), `${ink.name}: less its ${mixed[i]} g`);
    }
    const pantone = await line("Pantone 3425");
    assert.equal(pantone.quantity, uk(total / 1000, 3, 3), "the mix received in kilograms");
    assert.equal(pantone.unit, "кг");
    assert.equal(pantone.average, `${cost.toFixed(2)} ₴`, "at the recipe's cost per kilogram");
    await page.screenshot({ path: path.join(SHOTS, "ink-recipe-stock.png") });
  });

  it("from a print station: the station's name finds the recipe stored with an asterisk", async () => {
    session = await plant.open({ user: "operator", tab: "production" });
    const { page } = session;
    const stored = [600, 400];
    const inks = await seedRecipe("Pantone 4975*", stored, (all) => all.slice(-2));
    const order = await newOrder("Пантон Е2Е", ["Pantone 4975"], { estimatedPrintMinutes: 30 });
    await api("PUT", `/api/CalculatedOrders/${order.id}/status?status=${encodeURIComponent("Затверджено")}`);
    await api("PUT", `/api/CalculatedOrders/${order.id}/send-to-production`);

    await page.getByRole("button", { name: "ДРУК", exact: true }).click();
    await page.locator(`[data-job-id="${order.id}"]`).click();
    await page.getByText(`НАРЯД НА ДРУК: ${order.orderNumber}`).waitFor();
    await page.locator('[data-station="1"]').getByTitle("Змішувач Pantone").click();
    await page.locator("#ink-recipe").getByText("Заміс фарби Pantone").waitFor();
    await page.waitForFunction(() => document.querySelector("#ink-name")?.value === "Pantone 4975*");
    await page.screenshot({ path: path.join(SHOTS, "ink-recipe.png") });

    const mix = { inks, stored, row: 0, grams: 300, target: 1500, name: "Pantone 4975*" };
    const { mixed, total, cost } = await fitScaleAndMix(page, mix);
    await valueMatching(page.getByLabel("Фарба секції 1"), "Pantone 4975*", { what: "the station takes the ink" });

    const after = await materials();
    for (const [i, ink] of inks.entries()) {
      near(after.find((m) => m.id === ink.id).quantity, ink.quantity - mixed[i] / 1000, ink.name);
    }
    const pantone = after.find((m) => m.name === "Pantone 4975*");
    assert.ok(pantone, "the Pantone ink has a card");
    assert.equal(pantone.category, "Фарба");
    near(pantone.quantity, total / 1000, "received");
    near(pantone.averagePrice, cost, "its average price", 0.01);
  });
});
