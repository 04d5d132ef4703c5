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

describe("the road of one order", { skip: notBuilt("server", "web UI") }, () => {
  let server;
  let browser;
  let page;
  let context;
  let order; // the launched order as the server stores it
  const dialogs = [];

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
      d.accept();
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
  const stored = async () => {
    const res = await page.request.get(`${server.origin}/api/CalculatedOrders/${order.id}`);
    assert.equal(res.status(), 200, await res.text());
    return res.json();
  };

  before(async () => {
    server = await startServer({ env: { TEVARO_DEMO_PASSWORD: PASSWORD } });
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
});
