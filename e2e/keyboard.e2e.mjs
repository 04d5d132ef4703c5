// Every workspace's main actions done with the keyboard alone, on a fresh
// demo plant: each is reached with Tab (or Shift+Tab) and pressed with Enter
// or Space; each dialog that opens is a named modal dialog that holds the
// focus, labels all its fields, passes axe without a serious or critical
// finding, closes on Escape and gives the focus back to what opened it.
import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";
import { before, describe, it } from "node:test";
import { eventually, notBuilt, openTab, usePlant } from "./harness.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "keyboard-e2e-password";
const CODE = "13579";
const AXE = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

describe("the keyboard alone", { skip: notBuilt("server", "web UI") }, () => {
  const plant = usePlant({
    password: PASSWORD,
    user: "head",
    viewport: { width: 1280, height: 720 },
    server: { env: { TEVARO_DEMO_WMS_CODE: CODE } },
  });
  let page;

  before(() => {
    page = plant.page;
  });

  const focused = (locator) => locator.evaluate((el) => el === document.activeElement);

  // Presses Tab (Shift+Tab with back) until `locator` has the focus.
  async function tabTo(locator, { back = false, limit = 120 } = {}) {
    await locator.waitFor();
    for (let i = 0; i < limit; ++i) {
      await page.keyboard.press(back ? "Shift+Tab" : "Tab");
      if (await focused(locator)) return;
    }
    const where = await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 120));
    assert.fail(`not reached by Tab; the focus is on ${where}`);
  }

  // The dialog that `key` opens from the focused control, checked, then
  // closed with Escape; the focus comes back to the control.
  async function dialogOf(opener, key = "Enter") {
    await page.keyboard.press(key);
    const dialog = page.locator('[role="dialog"]').last();
    await dialog.waitFor();
    // The focus moves in on the frame after the dialog is drawn.
    await eventually(() => dialog.evaluate((el) => el.contains(document.activeElement)), Boolean, {
      what: "the focus moved into the dialog",
    });
    const facts = await dialog.evaluate((el) => {
      const by = el.getAttribute("aria-labelledby");
      const name = el.getAttribute("aria-label") || (by && document.getElementById(by)?.textContent.trim());
      const named = (f) =>
        f.labels?.length || f.getAttribute("aria-label") || f.getAttribute("aria-labelledby") || f.title;
      const fields = [...el.querySelectorAll("input:not([type=hidden]), select, textarea")];
      return {
        name,
        modal: el.getAttribute("aria-modal"),
        focusInside: el.contains(document.activeElement),
        unlabelled: fields.filter((f) => !named(f)).map((f) => f.outerHTML.slice(0, 160)),
      };
    });
    assert.ok(facts.name, "the dialog has a name");
    assert.equal(facts.modal, "true", `${facts.name}: aria-modal`);
    assert.ok(facts.focusInside, `${facts.name}: the focus moved into the dialog`);
    assert.deepEqual(facts.unlabelled, [], `${facts.name}: every field has a label`);
    await page.evaluate(AXE);
    const found = await page.evaluate(async () => {
      // eslint-disable-next-line no-undef
      const result = await axe.run('[role="dialog"]', { resultTypes: ["violations"] });
      return result.violations
        .filter((v) => v.impact === "serious" || v.impact === "critical")
        .map((v) => `${v.id}: ${v.nodes.map((n) => n.html.slice(0, 100)).join(" | ")}`);
    });
    assert.deepEqual(found, [], `${facts.name}: axe`);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await eventually(() => focused(opener), Boolean, { what: `${facts.name}: the focus is back on what opened it` });
    return facts.name;
  }

  it("adds a directory record and opens the warehouse, a material and its write-off", async () => {
    await openTab(page, "directories", "Довідники та бази даних");
    const add = page.getByRole("button", { name: "Додати", exact: true });
    await tabTo(add);
    assert.match(await dialogOf(add), /Клієнт/);

    await openTab(page, "wms", "WMS Склад");
    await tabTo(page.locator("#wms-code"));
    await page.keyboard.type(CODE);
    await page.keyboard.press("Enter");
    await page.getByText("Код складу введено").waitFor();
    const group = page.getByRole("button", { name: /^\+ САМОКЛЕЙКА/ });
    await tabTo(group);
    await page.keyboard.press("Enter");
    await page.getByRole("button", { name: /САМОКЛЕЙКА/, expanded: true }).waitFor();
    const sub = page.locator('tbody button[aria-expanded="false"]').first();
    await tabTo(sub);
    await page.keyboard.press("Space");
    await page.locator('tbody button[aria-pressed="false"]').first().waitFor();
    const material = page.locator('tbody button[aria-pressed="false"]').first();
    await tabTo(material);
    await page.keyboard.press("Space");
    await page.locator('tbody button[aria-pressed="true"]').waitFor();
    const writeOff = page.getByRole("button", { name: "- Витрата" });
    await tabTo(writeOff, { back: true });
    assert.equal(await dialogOf(writeOff), "Реєстрація витрати матеріалу");
  });

  it("chooses and opens orders in the prepress queue, an approval queue and the register", async () => {
    await openTab(page, "prepress", "Технічна перевірка макетів");
    const mark = page.locator('button[aria-label^="Вибрати замовлення"]').first();
    await tabTo(mark);
    await page.keyboard.press("Space");
    await page.locator('button[aria-label^="Вибрати замовлення"][aria-pressed="true"]').waitFor();
    const edit = page.getByRole("button", { name: "Редагувати Препрес" });
    await tabTo(edit, { back: true });
    await dialogOf(edit);

    await openTab(page, "finance", "Фінансовий директор");
    const eye = page.getByRole("button", { name: "Подивитися деталі розрахунку" }).first();
    await tabTo(eye);
    await dialogOf(eye);

    await openTab(page, "orders", "Керування замовленнями");
    const details = page.getByRole("button", { name: "Переглянути деталі" }).first();
    await tabTo(details);
    await dialogOf(details);
  });

  it("queues an order on the planning board and opens the shop floor, analytics and the calculator", async () => {
    await openTab(page, "head_prod", "Начальник виробництва");
    const ready = page.locator('[data-column="ready"] [data-order-id]');
    const queued = page.locator('[data-column="queue"] [data-order-id]');
    await ready.first().waitFor();
    const before = await queued.count();
    const card = ready.first();
    const id = await card.getAttribute("data-order-id");
    await tabTo(card);
    await page.keyboard.press("ArrowRight");
    await page.locator(`[data-column="queue"] [data-order-id="${id}"]`).waitFor();
    assert.equal(await queued.count(), before + 1);
    const moved = page.locator(`[data-order-id="${id}"]`);
    await tabTo(moved);
    await dialogOf(moved);

    await openTab(page, "production");
    const print = page.getByRole("button", { name: "ДРУК" });
    await tabTo(print);
    await page.keyboard.press("Enter");
    await page.getByText("ДРУК").first().waitFor();

    await openTab(page, "analytics", "Аналітика виробництва");
    const run = page.locator("button[data-row-button]").first();
    await tabTo(run);
    await dialogOf(run);

    await openTab(page, "manager", "Панель менеджера");
    const calc = page.getByRole("button", { name: /Новий розрахунок/ });
    await tabTo(calc);
    await page.keyboard.press("Enter");
    await page.getByRole("button", { name: "РОЗРАХУВАТИ" }).waitFor();
  });
});
