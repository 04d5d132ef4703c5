// The orders register and the technologist's queue against the real plant
// server: an order found by search, opened, approved and sent to the print
// plan; the technologist approves an order from their queue.
import assert from "node:assert/strict";
import { before, describe, it } from "node:test";
import { countOf, notBuilt, openTab as open, textMatching, usePlant } from "./harness.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "register-e2e-password";

describe("orders register and approvals", { skip: notBuilt("server", "web UI") }, () => {
  const plant = usePlant({ password: PASSWORD, user: "manager" });
  let page;
  let dialogs;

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
  const create = (name) => plant.session.api("POST", "/api/CalculatedOrders", newOrder(name));
  const fetchOrder = (id) => plant.session.api("GET", `/api/CalculatedOrders/${id}`);
  const openTab = (tab, title) => open(page, tab, title);
  const dialog = () => page.locator('[role="dialog"]');

  before(() => {
    ({ page, messages: dialogs } = plant.session);
  });

  it("finds an order, approves it and sends it to the print plan", async () => {
    const order = await create("Кефір Реєстр Е2Е");
    await openTab("orders", "Керування замовленнями");
    await page.locator("tbody tr").first().waitFor();
    await page.getByPlaceholder("Пошук номеру, клієнта, замовлення...").fill("кефір реєстр");
    const row = page.locator("tbody tr", { hasText: order.orderNumber });
    await row.waitFor();
    // The row is there before the search filters the others out on the next frame.
    await countOf(page.locator("tbody tr"), 1, { what: "rows the search leaves" });
    await row.getByText("ТОВ Перевірка Реєстру").click();

    await dialog().getByText("Статус погоджень технологічного ланцюжка").waitFor();
    await textMatching(dialog(), /Кефір Реєстр Е2Е/);
    await textMatching(dialog(), /Головою вперед/);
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
