// The orders register and the technologist's queue against the real plant
// server: an order found by search, opened, approved and sent to the print
// plan; the technologist approves an order from their queue.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { launchBrowser, notBuilt, startServer } from "./harness.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "register-e2e-password";

describe("orders register and approvals", { skip: notBuilt("server", "web UI") }, () => {
  let server;
  let browser;
  let context;
  let page;
  const dialogs = [];

  const newOrder = (name) => ({
    clientName: "ТОВ Перевірка Реєстру",
    orderName: name,
    quantity: 25000,
    finalPrice: 18450,
    orderStatus: "Новий",
    runType: "Новий",
    manager: "Олена Коваль",
    desiredShipDate: "2027-01-15",
    orderDetailsText: "🏷️ ПАРАМЕТРИ ЕТИКЕТКИ\n➤ Назва: " + name + "\n     (Клієнт отримає: №1 - Головою вперед (Зовні))",
    estimatedPrintMeters: 1870,
    materialsJson: "[]",
    colorsJson: "[]",
  });
  const create = async (name) => {
    const res = await page.request.post(`${server.origin}/api/CalculatedOrders`, { data: newOrder(name) });
    assert.ok(res.ok(), await res.text());
    return res.json();
  };
  const fetchOrder = async (id) => {
    const res = await page.request.get(`${server.origin}/api/CalculatedOrders/${id}`);
    assert.equal(res.status(), 200);
    return res.json();
  };
  const openTab = async (tab, title) => {
    await page.locator(`[data-tab="${tab}"]`).click();
    await page.locator("header h1").filter({ hasText: title }).waitFor({ timeout: 15000 });
  };
  const dialog = () => page.locator('[role="dialog"]');

  before(async () => {
    server = await startServer({ env: { TEVARO_DEMO_PASSWORD: PASSWORD } });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
    page = await context.newPage();
    page.on("dialog", (d) => {
      dialogs.push(d.message());
      d.accept();
    });
    await page.goto(`${server.origin}/tevaro-web/`);
    await page.getByPlaceholder("Ім'я...").fill("manager");
    await page.getByPlaceholder("••••••••").fill(PASSWORD);
    await page.getByRole("button", { name: "Увійти" }).click();
    await page.locator('[data-tab="orders"]').waitFor({ timeout: 15000 });
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.stop();
  });

  it("finds an order, approves it and sends it to the print plan", async () => {
    const order = await create("Кефір Реєстр Е2Е");
    await openTab("orders", "Керування замовленнями");
    await page.locator("tbody tr").first().waitFor();
    await page.getByPlaceholder("Пошук номеру, клієнта, замовлення...").fill("кефір реєстр");
    const row = page.locator("tbody tr", { hasText: order.orderNumber });
    await row.waitFor();
    assert.equal(await page.locator("tbody tr").count(), 1);
    await row.getByText("ТОВ Перевірка Реєстру").click();

    await dialog().getByText("Статус погоджень технологічного ланцюжка").waitFor();
    assert.match(await dialog().textContent(), /Кефір Реєстр Е2Е/);
    assert.match(await dialog().textContent(), /Головою вперед/);
    await dialog().getByRole("button", { name: "Схвалити" }).first().click();
    await dialog().getByText("Затверджено тех.").waitFor();
    await dialog().getByRole("button", { name: "Затвердити замовлення" }).click();
    await dialog().getByRole("button", { name: "Відправити у план друку" }).waitFor();
    await dialog().getByRole("button", { name: "Відправити у план друку" }).click();
    await dialog().getByRole("button", { name: "Позначити як Виконаний" }).waitFor();
    assert.match(await dialog().locator("span", { hasText: "План друку" }).first().textContent(), /План друку/);

    await dialog().getByTitle("Закрити").click();
    await row.getByText("План друку").waitFor();
    const stored = await fetchOrder(order.id);
    assert.equal(stored.orderStatus, "План друку");
    assert.equal(stored.isTechApproved, true);
    assert.deepEqual(dialogs, [], "no alert on the way");
  });

  it("lets the technologist approve an order from their queue", async () => {
    const order = await create("Мед Технолог Е2Е");
    await openTab("technologist", "Панель технолога");
    await page.getByText("Затвердження (Технолог)").waitFor();
    await page.getByPlaceholder("Шукати клієнта, замовлення...").fill("мед технолог");
    const row = page.locator("tbody tr", { hasText: order.orderNumber });
    await row.waitFor();
    await page.getByText("Знайдено: 1").waitFor();

    await row.dblclick();
    await dialog().getByText("Картка розрахунку: Мед Технолог Е2Е").waitFor();
    await dialog().getByText("Закрити", { exact: true }).click();

    await row.click();
    await page.getByRole("button", { name: "Затвердити технологію" }).click();
    await page.getByText("Немає замовлень, що очікують затвердження технології.").waitFor();
    assert.deepEqual(dialogs, [
      'Затвердити технологічну частину замовлення "Мед Технолог Е2Е"?',
      "Технологічну частину замовлення успішно затверджено!",
    ]);
    assert.equal((await fetchOrder(order.id)).isTechApproved, true);

    // The finance director still sees it.
    await openTab("finance", "Фінансовий директор");
    await page.getByPlaceholder("Шукати клієнта, замовлення...").fill("мед технолог");
    await page.locator("tbody tr", { hasText: order.orderNumber }).waitFor();
  });
});
