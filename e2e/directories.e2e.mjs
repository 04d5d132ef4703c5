// The directories against the real plant server: a client created, edited,
// found by search and deleted; the materials tab with its groups open.
import assert from "node:assert/strict";
import { before, describe, it } from "node:test";
import { nextFrame, notBuilt, pollPage, usePlant, valueMatching } from "./harness.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "directories-e2e-password";

describe("directories", { skip: notBuilt("server", "web UI") }, () => {
  const plant = usePlant({ password: PASSWORD, user: "manager", tab: "directories", title: "Довідники та бази даних" });
  let page;

  before(() => {
    ({ page } = plant);
  });

  const dialog = () => page.locator('[role="dialog"]');
  const field = (label) => dialog().getByLabel(label, { exact: true });
  const search = () => page.getByPlaceholder("Швидкий пошук...");

  it("creates a client, edits it, finds it by search and deletes it", async () => {
    await page.getByRole("tab", { name: "Клієнти", exact: true }).click();
    await page.locator("tbody tr").first().waitFor();

    await page.getByRole("button", { name: "Додати", exact: true }).click();
    await dialog().getByText("Додати новий запис — Клієнт").waitFor();
    await field("Назва компанії").fill("ТОВ Перевірка Довідників");
    await field("Код клієнта (ID)").fill("9917");
    await field("Контактна особа").fill("Оксана");
    await dialog().getByRole("button", { name: "Зберегти запис" }).click();
    await page.getByText("Запис створено").waitFor();
    const row = page.locator("tbody tr", { hasText: "ТОВ Перевірка Довідників" });
    await row.waitFor();
    assert.match(await row.textContent(), /Не призначено/);

    await row.getByTitle("Редагувати").click();
    await dialog().getByText("Редагувати запис — Клієнт").waitFor();
    await valueMatching(field("Контактна особа"), "Оксана");
    await field("Телефон").fill("+380 44 000 11 22");
    const manager = field("Відповідальний менеджер");
    // The employees come with a list of their own.
    await manager.locator("option").nth(1).waitFor({ state: "attached" });
    const options = await manager.locator("option").allTextContents();
    assert.equal(options[0], "Не обрано");
    assert.ok(options.length > 1, "the employees are offered");
    await manager.selectOption({ index: 1 });
    await dialog().getByRole("button", { name: "Зберегти запис" }).click();
    await page.getByText("Запис оновлено").waitFor();
    await page.locator("tbody tr", { hasText: "+380 44 000 11 22" }).waitFor();

    await search().fill("перевірка довід");
    await page.waitForFunction(() => document.querySelectorAll("tbody tr").length === 1);
    assert.match(await page.locator("tbody tr").textContent(), /9917/);
    // The search stays when the tab changes.
    await page.getByRole("tab", { name: "Анілокси", exact: true }).click();
    await nextFrame(page);
    assert.equal(await search().inputValue(), "перевірка довід");
    await page.getByRole("tab", { name: "Клієнти", exact: true }).click();
    await page.locator("tbody tr", { hasText: "9917" }).waitFor();

    await page.locator("tbody tr", { hasText: "9917" }).getByTitle("Видалити").click();
    await page.getByText("Запис успішно видалено").waitFor();
    await page.getByText("Нічого не знайдено").waitFor();
    await search().fill("");
    // The whole list again, and the deleted client not in it.
    await page.locator("tbody tr").nth(1).waitFor();
    assert.equal(await page.locator("tbody tr", { hasText: "ТОВ Перевірка Довідників" }).count(), 0);
  });

  it("shows the materials grouped, with groups open", async () => {
    await search().fill("");
    await page.getByRole("tab", { name: "Матеріали", exact: true }).click();
    // The clients' rows stay until the materials answer arrives: wait for a group.
    await page.locator("tbody tr", { hasText: "Самоклейка" }).first().waitFor();
    // Open every category, then every sub-category that opening reveals.
    for (let guard = 0; guard < 200; guard++) {
      const closed = page.locator("tbody tr button", { hasText: "+" });
      if ((await closed.count()) === 0) break;
      const toggle = await closed.first().elementHandle();
      // A redraw between finding the toggle and clicking it may replace it:
      // look for the toggles again rather than fail.
      const clicked = await toggle.click({ timeout: 10000 }).then(() => true, () => false);
      if (!clicked) continue;
      // Each toggle redraws on the next frame; wait for it before the next click.
      await page.waitForFunction((el) => !el.isConnected || !el.textContent.includes("+"), toggle);
    }
    const rows = await page.locator("tbody tr").allTextContents();
    assert.ok(rows.some((t) => /₴/.test(t)), "material rows show their hryvnia price");
    assert.ok(!rows.some((t) => /\/\s*\d/.test(t)), "width variants stay hidden");
    await page.evaluate(() => document.querySelector("tbody")?.closest("div")?.scrollTo(0, 0));
    await page.screenshot({ path: "/tmp/directories-materials.png" });

    await page.getByRole("button", { name: "Додати", exact: true }).click();
    await field("Ціна за од.").fill("12,5");
    await field("Валюта").selectOption("EUR");
    // Drawn on the next frame: wait for the converted text.
    await page.waitForFunction(() => /^\d+\.\d{2} ₴$/.test(document.getElementById("dir-field-equivalent")?.value ?? ""));
    await page.screenshot({ path: "/tmp/directories-material-form.png" });
    await dialog().getByRole("button", { name: "Скасувати", exact: true }).click();
  });
  it("keeps the action column in view at 1280 x 720 in every tab", async () => {
    await page.setViewportSize({ width: 1280, height: 720 });
    for (const tab of ["Клієнти", "Ножі / Штампи", "Матеріали", "Анілокси", "Співробітники", "Параметри верстатів"]) {
      // The last tab's table stays until the new one is drawn: wait for
      // other column heads than it had.
      const last = await page.evaluate(() => document.querySelector("thead")?.textContent ?? "");
      await page.getByRole("tab", { name: tab, exact: true }).click();
      await pollPage(page, (was) => {
        const now = document.querySelector("thead")?.textContent;
        return now && now !== was && document.querySelector('th[data-part="actions"]');
      }, { arg: last, timeout: 15000, what: `${tab}: its table` });
      // Measured, not looked at: the header of "Дії" and the first row's
      // buttons lie inside the window, whatever the table's width.
      const box = await pollPage(page, () => {
        const th = document.querySelector('th[data-part="actions"]')?.getBoundingClientRect();
        const td = document.querySelector('td[data-part="actions"]')?.getBoundingClientRect();
        const scroll = document.querySelector('[data-part="table-scroll"]')?.getBoundingClientRect();
        if (!th || !scroll) return null;
        return { th: [th.left, th.right], td: td ? [td.left, td.right] : null, box: [scroll.left, scroll.right], width: innerWidth };
      }, { what: `${tab}: its table` });
      assert.ok(box.th[1] <= box.width && box.th[0] >= 0, `${tab}: "Дії" header in view ${JSON.stringify(box)}`);
      assert.ok(box.th[1] <= box.box[1] + 1, `${tab}: "Дії" inside its table box ${JSON.stringify(box)}`);
      if (box.td) assert.ok(box.td[1] <= box.width && box.td[0] >= 0, `${tab}: row actions in view ${JSON.stringify(box)}`);
      await page.screenshot({ path: `/tmp/directories-1280-${tab.replace(/[^\p{L}]+/gu, "_")}.png` });
    }
    await page.setViewportSize({ width: 1600, height: 1000 });
  });

  it("shows a refused value inside the dialog, readable until the user acts", async () => {
    await page.getByRole("tab", { name: "Клієнти", exact: true }).click();
    await page.locator("tbody tr").first().waitFor();
    await page.getByRole("button", { name: "Додати", exact: true }).click();
    await field("Назва компанії").fill("ТОВ Від'ємний Код");
    await field("Код клієнта (ID)").fill("-5");
    await dialog().getByText("Значення має бути не менше 1").waitFor();
    await dialog().getByRole("button", { name: "Зберегти запис" }).click();
    const alert = dialog().locator('[data-part="dialog-error"]');
    await alert.waitFor();
    assert.match(await alert.textContent(), /Код клієнта \(ID\): Значення має бути не менше 1/);
    await page.waitForTimeout(5500);  // longer than a banner lives
    assert.ok(await alert.isVisible(), "still readable");
    await page.screenshot({ path: "/tmp/directories-refused-in-dialog.png" });
    await page.keyboard.press("Escape");
    await dialog().waitFor({ state: "detached" });
  });
});
