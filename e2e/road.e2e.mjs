// The road of one order through the whole plant on a fresh demo plant, each
// step as the user whose work it is (logged in and out through the UI), each
// checked on that user's screen: priced and launched by the manager,
// approved in the register, by prepress, the technologist and the finance
// director, queued on a press by the head of production, printed and slit on
// the shop floor, seen by the storekeeper, procurement and analytics, and
// completed in the register.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { fillOrder, launchOrder } from "./calculator.mjs";
import { countOf, eventually, logOut, notBuilt, openTab, usePlant } from "./harness.mjs";
import {
  addLocation,
  attachMockup,
  enterWarehouseCode,
  openPrintCompletion,
  placeRolls,
  scanRoll,
  uploadLabelFile,
} from "./steps.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "road-e2e-password";
const NAME = "Дорога Е2Е";
const CODE = "97531"; // the warehouse access code of this plant
const SECRET = "road-e2e-portal-secret";

describe("the road of one order", { skip: notBuilt("server", "web UI") }, () => {
  const plant = usePlant({
    password: PASSWORD,
    server: { env: { TEVARO_DEMO_WMS_CODE: CODE, TEVARO_PORTAL_SECRET: SECRET }, readyTimeout: 60000 },
  });
  let session;
  let page;
  let order; // the launched order as the server stores it
  const dialogs = [];
  const answers = []; // queued answers to prompts
  let roll; // the roll the print consumes
  let remnant; // the barcode of the roll slitting gives back

  // Logs `user` in through the login form and opens `tab`; the previous user
  // logs out through the header first.
  const as = async (user, tab, title) => {
    if (session) {
      await logOut(page);
      await session.close();
    }
    session = await plant.open({
      user,
      tab,
      title,
      messages: dialogs,
      answers,
      setup: (p) => p.on("pageerror", (e) => assert.fail(`page error as ${user}: ${e.message}`)),
    });
    page = session.page;
  };
  const dialog = () => page.locator('[role="dialog"]');
  const lastDialog = (pattern, options) => session.message(pattern, options);
  const api = (...args) => session.api(...args);
  const wms = { "X-WMS-Auth": CODE };
  const stored = () => api("GET", `/api/CalculatedOrders/${order.id}`);

  it("the manager prices the order and launches it", async () => {
    await as("manager", "manager", "Панель менеджера");
    await page.getByRole("button", { name: /Створити калькуляцію з нуля/ }).click();
    await fillOrder(page, NAME);
    const number = await launchOrder(session);
    const list = await api("GET", "/api/CalculatedOrders");
    order = list.find((o) => o.orderNumber === number);
    assert.ok(order, `order ${number} stored`);
    assert.equal(order.orderStatus, "Новий");
  });

  it("the register finds it and approves it", async () => {
    await openTab(page, "orders", "Керування замовленнями");
    await page.getByPlaceholder("Пошук номеру, клієнта, замовлення...").fill(NAME.toLowerCase());
    const row = page.locator("tbody tr", { hasText: order.orderNumber });
    await row.getByText(NAME).click();
    await dialog().getByText("Статус погоджень технологічного ланцюжка").waitFor();
    await dialog().getByRole("button", { name: "Затвердити замовлення" }).click();
    await dialog().getByRole("button", { name: "Відправити у план друку" }).waitFor();
    await dialog().getByTitle("Закрити").click();
    await row.getByText("Затверджено").waitFor();
  });

  it("prepress uploads the mockup and the label file, sets the stations and approves", async () => {
    await as("prepress", "prepress", "Технічна перевірка макетів");
    const row = page.locator("tbody tr", { hasText: NAME });
    await row.getByText(NAME).dblclick({ timeout: 15000 });
    const editor = dialog();
    await editor.getByText(`Препрес: ${NAME}`).waitFor();
    await attachMockup(page, editor);
    await uploadLabelFile(page, editor, { name: "дорога.ai", mimeType: "application/postscript", buffer: Buffer.from("%!PS road") });
    await lastDialog(/Файл для поля "Етикетка" успішно завантажено!/);
    await editor.getByLabel("Один монтаж для всіх:").fill("M-900");
    await editor.getByText("Застосувати").click();
    await editor.getByText("ЗАТВЕРДИТИ ТА ВІДПРАВИТИ НА ВИРОБНИЦТВО").click();
    await lastDialog(/Дані препресу успішно збережено!/);
    await row.waitFor({ state: "detached" });
    const o = await stored();
    assert.equal(o.isPrepressApproved, true);
    assert.match(o.fileAddressLabel, /^\/api\/Files\//);
  });

  for (const [user, tab, title, button] of [
    ["technologist", "technologist", "Панель технолога", "Затвердити технологію"],
    ["finance", "finance", "Фінансовий директор", "Затвердити фінанси"],
  ]) {
    it(`the ${user} approves it from their queue`, async () => {
      await as(user, tab, title);
      await page.getByPlaceholder("Шукати клієнта, замовлення...").fill(NAME.toLowerCase());
      const row = page.locator("tbody tr", { hasText: order.orderNumber });
      await row.click();
      await page.getByRole("button", { name: button }).click();
      await row.waitFor({ state: "detached" });
    });
  }

  it("both approvals are on the order", async () => {
    const o = await stored();
    assert.equal(o.isTechApproved, true);
    assert.equal(o.isFinApproved, true);
  });

  it("the head of production queues it for print on a press", async () => {
    await as("head", "head_prod", "Начальник виробництва");
    const ready = page.locator('[data-column="ready"]');
    const queue = page.locator('[data-column="queue"]');
    const card = ready.locator(`[data-order-id="${order.id}"]`);
    await card.waitFor({ timeout: 15000 });
    await card.dragTo(queue);
    const queued = queue.locator(`[data-order-id="${order.id}"]`);
    await queued.waitFor();
    await queued.getByLabel("Машина").selectOption("Lielhol 6k");
    const o = await eventually(stored, (s) => s.printMachine === "Lielhol 6k", { what: "the press stored" });
    assert.equal(o.orderStatus, "План друку");
    assert.equal(o.printMachine, "Lielhol 6k");
  });

  it("the operator prints it, finishing with a scanned roll", async () => {
    await as("operator", "production", "Виробництво");
    // A roll of the order's own web material, so the completion accepts it.
    const web = JSON.parse(order.materialsJson).find((m) => (m.linearMeters ?? m.LinearMeters) > 0);
    const id = web.materialId ?? web.MaterialId;
    const rolls = await api("GET", "/api/Wms/rolls", undefined, wms);
    roll = rolls.find((r) => r.MaterialId === id && r.Status === "На складі" && r.CurrentQuantity > 100);
    if (!roll) {
      [roll] = await api("POST", "/api/Wms/rolls/bulk", [{ MaterialId: id, InitialQuantity: 500 }], wms);
    }
    await page.getByRole("button", { name: "ДРУК", exact: true }).click();
    await page.locator(`[data-job-id="${order.id}"]`).click();
    await page.getByText(`НАРЯД НА ДРУК: ${order.orderNumber}`).waitFor();
    await page.getByRole("button", { name: "Почати роботу" }).click();
    await lastDialog(/Час початку виконання успішно зафіксовано!/);
    await page.locator("[data-countdown]").waitFor();
    assert.equal((await stored()).orderStatus, "В друці");

    const done = await openPrintCompletion(page, order.orderNumber);
    await scanRoll(done, roll.Barcode);
    await done.getByLabel(`Витрата (м) ${roll.Barcode}`).fill("100");
    await done.getByLabel("Чистий метраж (м.п.)").fill("90");
    await done.getByRole("button", { name: "Підтвердити друк" }).click();
    await page.getByText("Згенеровано етикетки залишків").waitFor();
    await page.locator(`[data-label="${roll.Barcode}"]`).waitFor();
    await page.getByRole("button", { name: "Закрити" }).click();
    assert.equal((await stored()).orderStatus, "Очікування порізки");
  });

  it("the head queues slitting, and the operator slits it with a remnant roll", async () => {
    await as("head", "head_prod", "Начальник виробництва");
    await page.getByRole("tab", { name: /ПОРІЗКА/ }).click();
    const card = page.locator('[data-column="ready"]').locator(`[data-order-id="${order.id}"]`);
    await card.waitFor({ timeout: 15000 });
    await card.dragTo(page.locator('[data-column="queue"]'));
    await eventually(stored, (s) => s.orderStatus === "План порізки", { what: "the slitting plan stored" });

    await as("operator", "production", "Виробництво");
    await page.getByRole("button", { name: "ПОРІЗКА", exact: true }).click();
    await page.locator(`[data-job-id="${order.id}"]`).click();
    const since = dialogs.length; // the print's start said the same
    await page.getByRole("button", { name: "Почати роботу" }).click();
    await lastDialog(/Час початку виконання успішно зафіксовано!/, { since });
    // Enabled once the start's answer is drawn. Waited for before the click:
    // a click holds the element it first found, and the redraw that adds the
    // countdown turns that disabled button into "Почати роботу".
    const finish = page.getByRole("button", { name: "Завершити" });
    await eventually(() => finish.isEnabled(), Boolean, { what: "the finish button enabled" });
    await finish.click();
    const slit = page.locator("#slit-completion");
    await slit.getByText(`Завершення порізки: Наряд ${order.orderNumber}`).waitFor();
    await slit.getByLabel("Загальний метраж (м.п.)").fill("1000");
    await slit.getByLabel("Чистий метраж (м.п.)").fill("950");
    answers.push("150");
    await slit.getByRole("button", { name: "➕ Додати рулон" }).click();
    await slit.getByText("150 м").waitFor();
    // The remnant goes back as the order's own material.
    const back = slit.getByLabel("Матеріал (з розрахунку)");
    if (!Number(await back.inputValue())) await back.selectOption({ index: 1 });
    await slit.getByRole("button", { name: "Підтвердити та надрукувати" }).click();
    await page.getByText("Згенеровано етикетки залишків").waitFor();
    await page.locator("[data-label]").first().waitFor();
    remnant = await page.locator("[data-label]").first().getAttribute("data-label");
    assert.match(remnant, /^ROLL-[0-9A-F]{10}$/);
    await page.getByRole("button", { name: "Закрити" }).click();
    assert.equal((await stored()).orderStatus, "Готово");
  });

  it("the storekeeper sees the consumption and puts the remnant on a location", async () => {
    await as("storekeeper", "wms", "WMS Склад");
    await enterWarehouseCode(page, CODE);
    await page.getByPlaceholder("Шукати за назвою матеріалу чи постачальником...").fill(roll.MaterialName);
    const row = page.locator("tbody tr", { hasText: roll.MaterialName }).first();
    await row.click();
    await page.getByRole("button", { name: "Історія", exact: true }).click();
    await dialog().getByText(new RegExp(`Друк: рулон ${roll.Barcode}`)).first().waitFor();
    await dialog().getByRole("button", { name: "Закрити" }).first().click();

    await addLocation(page, "R-1-1");
    await placeRolls(page, "R-1-1", [remnant]);
    await page.locator('[data-location="R-1-1"]').locator(`[data-roll="${remnant}"]`).waitFor();
  });

  it("procurement sees every request the order raised", async () => {
    await as("storekeeper", "procurement", "Постачання сировини");
    await page.getByText("Заявки на закупівлю (Постачання)").waitFor();
    const requests = await api("GET", "/api/Procurement");
    const raised = requests.filter((r) => r.OrderId === order.id);
    for (const r of raised) await page.locator("tbody tr", { hasText: r.MaterialName }).first().waitFor();
    if (!raised.length) {
      await page.waitForTimeout(500);
      assert.equal(await page.locator("tbody tr", { hasText: order.orderNumber }).count(), 0);
    }
  });

  it("analytics shows the order's plan against its fact", async () => {
    await as("finance", "analytics", "Аналітика виробництва");
    const row = page.locator("tbody tr", { hasText: order.orderNumber }).first();
    await row.waitFor({ timeout: 15000 });
    await row.click();
    await dialog().getByText(`Детальна аналітика витрат: Замовлення #${order.orderNumber}`).waitFor();
    await dialog().getByText("ЧИСТА СОБІВАРТІСТЬ").waitFor();
    await countOf(dialog().locator('svg rect[data-bar="plan"]'), 1, { what: "the plan's bar" });
    const costs = await api("GET", `/api/Analytics/${order.id}/costs`);
    assert.ok(JSON.stringify(costs).length > 2, "the server has the order's costs");
    await dialog().getByRole("button", { name: "Закрити" }).last().click();
  });

  it("the register marks it completed", async () => {
    await as("manager", "orders", "Керування замовленнями");
    await page.getByPlaceholder("Пошук номеру, клієнта, замовлення...").fill(NAME.toLowerCase());
    const row = page.locator("tbody tr", { hasText: order.orderNumber });
    await row.getByText(NAME).click();
    await dialog().getByRole("button", { name: "Позначити як Виконаний" }).click();
    await dialog().getByTitle("Закрити").click();
    await row.getByText("Виконаний").waitFor();
    assert.equal((await stored()).orderStatus, "Виконаний");
  });
});
