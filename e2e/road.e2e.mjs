// The road of one order through the whole plant on a fresh demo plant, each
// step as the user whose work it is (logged in and out through the UI), each
// checked on that user's screen: priced and launched by the manager,
// approved in the register, by prepress, the technologist and the finance
// director, queued on a press by the head of production, printed and slit on
// the shop floor, seen by the storekeeper, procurement and analytics, and
// completed in the register.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { fillOrder } from "./calculator.mjs";
import { launchBrowser, notBuilt, startServer } from "./harness.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "road-e2e-password";
const NAME = "Дорога Е2Е";
const CODE = "97531"; // the warehouse access code of this plant
const SECRET = "road-e2e-portal-secret";

describe("the road of one order", { skip: notBuilt("server", "web UI") }, () => {
  let server;
  let browser;
  let page;
  let context;
  let order; // the launched order as the server stores it
  const dialogs = [];
  const answers = []; // queued answers to prompts
  let roll; // the roll the print consumes
  let remnant; // the barcode of the roll slitting gives back

  // Logs `user` in through the login form and opens `tab`; the previous user
  // logs out through the header first.
  const as = async (user, tab, title) => {
    if (page) {
      await page.getByTitle("Вийти з системи").click();
      await page.getByPlaceholder("Ім'я...").waitFor();
      await context.close();
    }
    context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
    page = await context.newPage();
    page.on("dialog", (d) => {
      dialogs.push(d.message());
      d.type() === "prompt" ? d.accept(answers.shift() ?? d.defaultValue()) : d.accept();
    });
    page.on("pageerror", (e) => assert.fail(`page error as ${user}: ${e.message}`));
    await page.goto(`${server.origin}/tevaro-web/`);
    await page.getByPlaceholder("Ім'я...").fill(user);
    await page.getByPlaceholder("••••••••").fill(PASSWORD);
    await page.getByRole("button", { name: "Увійти" }).click();
    await page.locator(`[data-tab="${tab}"]`).click({ timeout: 15000 });
    await page.locator("header h1").filter({ hasText: title }).waitFor({ timeout: 15000 });
  };
  const dialog = () => page.locator('[role="dialog"]');
  const lastDialog = async (pattern) => {
    for (let i = 0; i < 100 && !dialogs.some((d) => pattern.test(d)); i++) await page.waitForTimeout(100);
    const found = dialogs.filter((d) => pattern.test(d));
    assert.ok(found.length, `an alert matching ${pattern}; seen: ${dialogs.join(" | ")}`);
    return found.at(-1);
  };
  const api = async (method, url, data, headers = {}) => {
    const res = await page.request.fetch(`${server.origin}${url}`, { method, data, headers });
    assert.ok(res.ok(), `${method} ${url}: ${res.status()} ${await res.text()}`);
    const text = await res.text();
    return text ? JSON.parse(text) : null;
  };
  const wms = { "X-WMS-Auth": CODE };
  const stored = async () => {
    const res = await page.request.get(`${server.origin}/api/CalculatedOrders/${order.id}`);
    assert.equal(res.status(), 200, await res.text());
    return res.json();
  };

  before(async () => {
    server = await startServer({
      env: { TEVARO_DEMO_PASSWORD: PASSWORD, TEVARO_DEMO_WMS_CODE: CODE, TEVARO_PORTAL_SECRET: SECRET },
      readyTimeout: 60000,
    });
    browser = await launchBrowser();
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  it("the manager prices the order and launches it", async () => {
    await as("manager", "manager", "Панель менеджера");
    await page.getByRole("button", { name: /Створити калькуляцію з нуля/ }).click();
    await fillOrder(page, NAME);
    await page.getByRole("button", { name: "ЗАПУСТИТИ В РОБОТУ" }).click();
    await lastDialog(/Замовлення запущено у виробництво!/);
    const strip = page.getByText(/Запущено в роботу: наряд №/);
    await strip.waitFor();
    const number = (await strip.textContent()).match(/№(\S+)/)[1];
    const list = await (await page.request.get(`${server.origin}/api/CalculatedOrders`)).json();
    order = list.find((o) => o.orderNumber === number);
    assert.ok(order, `order ${number} stored`);
    assert.equal(order.orderStatus, "Новий");
  });

  it("the register finds it and approves it", async () => {
    await page.locator('[data-tab="orders"]').click();
    await page.locator("header h1").filter({ hasText: "Керування замовленнями" }).waitFor();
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
    await editor.getByText("1. Прев'ю макету (JPG / PNG):").click();
    const png = Buffer.from(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
      "base64",
    );
    let chooser = page.waitForEvent("filechooser");
    await editor.getByText("Обрати файл...").click();
    await (await chooser).setFiles({ name: "макет.png", mimeType: "image/png", buffer: png });
    await editor.getByText("🔍 Відкрити у повний розмір").waitFor({ state: "attached" });
    await editor.getByText("Адреси файлів замовлення:").click();
    chooser = page.waitForEvent("filechooser");
    await editor.getByTitle("Завантажити файл: Етикетка").click();
    await (await chooser).setFiles({ name: "дорога.ai", mimeType: "application/postscript", buffer: Buffer.from("%!PS road") });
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
    for (let i = 0; i < 50 && (await stored()).printMachine !== "Lielhol 6k"; i++) await page.waitForTimeout(100);
    const o = await stored();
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

    await page.getByRole("button", { name: "Завершити" }).click();
    const done = page.locator("#print-completion");
    await done.getByText(`Завершення друку: Наряд ${order.orderNumber}`).waitFor();
    const scan = done.getByPlaceholder("Зчитайте штрихкод рулону...");
    await scan.fill(roll.Barcode);
    await scan.press("Enter");
    await done.locator(`[data-roll="${roll.Barcode}"]`).waitFor();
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
    for (let i = 0; i < 50 && (await stored()).orderStatus !== "План порізки"; i++) await page.waitForTimeout(100);
    assert.equal((await stored()).orderStatus, "План порізки");

    await as("operator", "production", "Виробництво");
    await page.getByRole("button", { name: "ПОРІЗКА", exact: true }).click();
    await page.locator(`[data-job-id="${order.id}"]`).click();
    await page.getByRole("button", { name: "Почати роботу" }).click();
    await lastDialog(/Час початку виконання успішно зафіксовано!/);
    const finish = page.getByRole("button", { name: "Завершити" });
    for (let i = 0; i < 50 && (await finish.isDisabled()); i++) await page.waitForTimeout(100);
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
    remnant = await page.locator("[data-label]").first().getAttribute("data-label");
    assert.match(remnant, /^ROLL-[0-9A-F]{10}$/);
    await page.getByRole("button", { name: "Закрити" }).click();
    assert.equal((await stored()).orderStatus, "Готово");
  });

  it("the storekeeper sees the consumption and puts the remnant on a location", async () => {
    await as("storekeeper", "wms", "WMS Склад");
    await page.locator("#wms-code").fill(CODE);
    await page.getByRole("button", { name: "Увійти до складу" }).click();
    await page.getByText("Код складу введено").waitFor();
    await page.getByPlaceholder("Шукати за назвою матеріалу чи постачальником...").fill(roll.MaterialName);
    const row = page.locator("tbody tr", { hasText: roll.MaterialName }).first();
    await row.click();
    await page.getByRole("button", { name: "Історія", exact: true }).click();
    await dialog().getByText(new RegExp(`Друк: рулон ${roll.Barcode}`)).first().waitFor();
    await dialog().getByRole("button", { name: "Закрити" }).first().click();

    await page.getByRole("tab", { name: "Управління складом (WMS)" }).click();
    await page.getByRole("button", { name: "Додати локацію" }).click();
    await page.getByLabel("Назва локації (напр. D-2-1)").fill("R-1-1");
    await page.getByRole("button", { name: "Створити" }).click();
    await page.getByText("Стелаж/локацію успішно створено!").waitFor();
    await page.getByRole("tab", { name: "Стелаж R" }).click();
    await page.locator('[data-location="R-1-1"]').click();
    await page.getByRole("button", { name: "Розмістити рулони" }).click();
    const scan = page.getByLabel("Штрихкод рулону");
    await scan.fill(remnant);
    await scan.press("Enter");
    await dialog().getByText(`✓ ${remnant}`).waitFor();
    await page.getByRole("button", { name: "Готово" }).click();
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
    assert.equal(await dialog().locator('svg rect[data-bar="plan"]').count(), 1);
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
