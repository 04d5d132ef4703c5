// Steps in the manager's calculator that several end-to-end tests take.
import { nextFrame } from "./harness.mjs";

export const calculatorField = (page, label) => page.getByLabel(label, { exact: true });

// The texts of a choice's options once the plant's list has filled it (more
// than the empty first option): the lists arrive after the calculator opens.
export async function choices(page, label) {
  const options = calculatorField(page, label).locator("option");
  await options.nth(1).waitFor({ state: "attached", timeout: 15000 });
  return options.allTextContents();
}

// Opens one of the calculator's modules, going back to the grid first.
export async function openModule(page, title) {
  const back = page.getByRole("button", { name: "Назад до всіх модулів" });
  // What the last step changed is drawn first: a back button about to go counts not.
  await nextFrame(page);
  if (await back.count()) await back.click();
  await page.getByRole("button", { name: new RegExp(title) }).click();
  // The module is drawn on the next frame; its fields are there once its way back is.
  await back.waitFor();
}

// Fills a priceable order on the demo plant: the first client, a semi-gloss
// self-adhesive, two inks and a 90 × 60 mm label two across; `bopet` adds the
// BOPET lamination that splits the launch into two orders.
export async function fillOrder(page, name, { bopet = false, client = 1 } = {}) {
  const field = (label) => calculatorField(page, label);
  await openModule(page, "Загальна інформація");
  await choices(page, "Клієнт");
  await field("Клієнт").selectOption({ index: client });
  await field("Назва замовлення").fill(name);
  await openModule(page, "Матеріал та Друк");
  const materials = await choices(page, "Основна самоклейка");
  const paper = materials.findIndex((t) => /Напівглянець/i.test(t));
  await field("Основна самоклейка").selectOption({ index: paper > 0 ? paper : 1 });
  await field("Фарб").fill("2");
  if (bopet) {
    const films = await choices(page, "Ламінація BOPET");
    await field("Ламінація BOPET").selectOption({ index: films.findIndex((t) => /BOPET/.test(t)) });
  }
  await openModule(page, "Параметри висічки");
  await field("Друкарський рапорт").selectOption({ index: 5 });
  await field("Довж. по рапорту").fill("90");
  await field("Висота формату").fill("60");
  await field("Струмків").fill("2");
}

// Launches the order filled in the calculator of `session` and gives the
// work-order number shown for it.
export async function launchOrder(session) {
  const { page } = session;
  const since = session.mark();
  await page.getByRole("button", { name: "ЗАПУСТИТИ В РОБОТУ" }).click();
  await session.message(/Замовлення запущено у виробництво!/, { since });
  const strip = page.getByText(/Запущено в роботу: наряд №/);
  await strip.waitFor();
  return (await strip.textContent()).match(/№(\S+)/)[1];
}
