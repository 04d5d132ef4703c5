// The manager's calculator against the real plant server: an order entered
// on the demo plant, calculated, and its price matrix opened. Screenshots in
// light and dark go to /tmp; the time from a typed margin to the painted new
// figures is printed (a measurement, not a check).
import assert from "node:assert/strict";
import { before, describe, it } from "node:test";
import { calculatorField, choices, openModule as openCalculatorModule } from "./calculator.mjs";
import { countOf, notBuilt, usePlant, valueMatching } from "./harness.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "manager-e2e-password";

describe("manager calculator", { skip: notBuilt("server", "web UI") }, () => {
  const plant = usePlant({ password: PASSWORD, user: "manager", tab: "manager", title: "Панель менеджера" });
  let page;
  before(() => ({ page } = plant));

  const field = (label) => calculatorField(page, label);
  const openModule = (title) => openCalculatorModule(page, title);

  it("prices an order on the demo plant and shows the price matrix", async () => {
    await page.getByRole("button", { name: /Створити калькуляцію з нуля/ }).click();
    await page.getByRole("button", { name: "РОЗРАХУВАТИ" }).waitFor();

    await openModule("Загальна інформація");
    const clients = await choices(page, "Клієнт");
    assert.ok(clients.length > 1, "the demo clients are offered");
    await field("Клієнт").selectOption({ index: 1 });
    await field("Назва замовлення").fill("Етикетка e2e");

    await openModule("Матеріал та Друк");
    const materials = await choices(page, "Основна самоклейка");
    assert.ok(materials.length > 1, "the demo self-adhesives are offered");
    assert.ok(!materials.some((t) => /\/\s*\d/.test(t)), "width variants stay out of the list");
    await field("Основна самоклейка").selectOption({ index: 1 });
    await field("Тираж (шт)").fill("15000");
    await field("Фарб").fill("2");
    const films = await choices(page, "Ламінація BOPP");
    assert.ok(films.some((t) => t.includes("BOPP")), "the demo BOPP films are offered");
    await field("Ламінація BOPP").selectOption({ index: 1 });

    await openModule("Параметри висічки");
    await field("Друкарський рапорт").selectOption({ index: 5 });
    await field("Довж. по рапорту").fill("90");
    await field("Висота формату").fill("60");
    await field("Струмків").fill("2");
    await page.getByText(/Ціна нового штампа: \d+ €/).waitFor();

    await page.getByRole("button", { name: "РОЗРАХУВАТИ" }).click();
    await page.getByText("Ціна з маржею:").waitFor();
    const card = await valueMatching(field("Картка замовлення"), /🏆 ЦІНА ДЛЯ КЛІЄНТА/);
    assert.match(card, /💵 ЧИСТА СОБІВАРТІСТЬ: [\d\u00a0]+,\d+ грн/);
    assert.match(card, /🏆 ЦІНА ДЛЯ КЛІЄНТА: [\d\u00a0]+ грн/);
    // The BOPP lamination is weighed in kilograms by its micrometres.
    const weight = card.match(/Вага: ([\d.]+) кг/);
    assert.ok(weight, "the film is weighed");
    assert.ok(Number(weight[1]) > 0.1 && Number(weight[1]) < 50, `film weight ${weight[1]} kg`);
    assert.ok(!/NaN|inf/.test(card), "no NaN or inf on screen");
    await page.evaluate(() => document.documentElement.classList.remove("dark"));
    await page.screenshot({ path: "/tmp/manager-light.png", fullPage: true });
    await page.getByRole("button", { name: "Назад до всіх модулів" }).click();
    await page.screenshot({ path: "/tmp/manager-grid-light.png", fullPage: true });

    // A typed margin recalculates on the next frame: measure to the painted figure.
    await openModule("Фінансові параметри");
    const recalc = await page.evaluate(async () => {
      const input = document.getElementById("mgr-marginPercent");
      const before = document.getElementById("mgr-card").value;
      const t0 = performance.now();
      input.value = "41";
      input.dispatchEvent(new Event("input", { bubbles: true }));
      let frames = 0;
      while (frames < 10 && document.getElementById("mgr-card").value === before) {
        await new Promise((r) => requestAnimationFrame(r));
        frames++;
      }
      return { ms: performance.now() - t0, frames };
    });
    console.log(`bench: margin typed to new figures in frame ${recalc.frames} (${recalc.ms.toFixed(1)} ms)`);
    assert.ok(recalc.frames <= 1, "the new figures are in the next frame");
    assert.match(await field("Картка замовлення").inputValue(), /Націнка 41\.0%/);

    await page.getByRole("button", { name: "МАТРИЦЯ ЦІН" }).click();
    const dialog = page.locator('[role="dialog"]');
    await dialog.getByText("Матриця тиражів: Етикетка e2e").waitFor();
    await countOf(dialog.getByRole("button", { name: "Застосувати" }), 16, { what: "the matrix's rows" });
    assert.equal(await dialog.getByLabel("Тираж, рядок 1").first().inputValue(), "10000");
    assert.equal(await dialog.getByLabel("Тираж, рядок 8").first().inputValue(), "1000000");
    assert.match(await dialog.textContent(), /Застосувати/);
    await page.screenshot({ path: "/tmp/manager-matrix-light.png" });
    await dialog.getByRole("button", { name: "Закрити", exact: true }).last().click();

    await page.evaluate(() => document.documentElement.classList.add("dark"));
    await page.screenshot({ path: "/tmp/manager-dark.png", fullPage: true });
    await openModule("Порізка та пакування");
    await page.screenshot({ path: "/tmp/manager-winding-dark.png", fullPage: true });

    // First render of the whole workspace once its lists are in: leave, come
    // back (the start page), let the lists arrive, then time the calculator's
    // first frame.
    await page.locator('[data-tab="directories"]').click();
    const pending = new Set();
    const started = (r) => pending.add(r);
    const ended = (r) => pending.delete(r);
    page.on("request", started);
    page.on("requestfinished", ended);
    page.on("requestfailed", ended);
    await page.locator('[data-tab="manager"]').click();
    const start = page.getByRole("button", { name: /Створити калькуляцію з нуля/ });
    await start.waitFor();
    for (const deadline = Date.now() + 15000; pending.size && Date.now() < deadline; ) await page.waitForTimeout(50);
    assert.equal(pending.size, 0, "the workspace's lists arrived");
    page.off("request", started).off("requestfinished", ended).off("requestfailed", ended);
    const render = await page.evaluate(async () => {
      const button = [...document.querySelectorAll("button")].find((b) =>
        b.textContent.includes("Створити калькуляцію з нуля"));
      const t0 = performance.now();
      button.click();
      await new Promise((r) => requestAnimationFrame(r));
      const painted = performance.now() - t0;
      return { painted, shown: !!document.getElementById("mgr-card") };
    });
    assert.ok(render.shown, "the calculator is drawn in the first frame");
    console.log(`bench: calculator first frame after the lists arrived ${render.painted.toFixed(1)} ms`);
  });
});
