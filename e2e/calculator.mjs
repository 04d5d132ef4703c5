// Steps in the manager's calculator that several end-to-end tests take.

export const calculatorField = (page, label) => page.getByLabel(label, { exact: true });

// Opens one of the calculator's modules, going back to the grid first.
export async function openModule(page, title) {
  const back = page.getByRole("button", { name: "Назад до всіх модулів" });
  if (await back.count()) await back.click();
  await page.getByRole("button", { name: new RegExp(title) }).click();
}

// Fills a priceable order on the demo plant: the first client, a semi-gloss
// self-adhesive, two inks and a 90 × 60 mm label two across; `bopet` adds the
// BOPET lamination that splits the launch into two orders.
export async function fillOrder(page, name, { bopet = false, client = 1 } = {}) {
  const field = (label) => calculatorField(page, label);
  await openModule(page, "Загальна інформація");
  await field("Клієнт").selectOption({ index: client });
  await field("Назва замовлення").fill(name);
  await openModule(page, "Матеріал та Друк");
  const materials = await field("Основна самоклейка").locator("option").allTextContents();
  const paper = materials.findIndex((t) => /Напівглянець/i.test(t));
  await field("Основна самоклейка").selectOption({ index: paper > 0 ? paper : 1 });
  await field("Фарб").fill("2");
  if (bopet) {
    const films = await field("Ламінація BOPET").locator("option").allTextContents();
    await field("Ламінація BOPET").selectOption({ index: films.findIndex((t) => /BOPET/.test(t)) });
  }
  await openModule(page, "Параметри висічки");
  await field("Друкарський рапорт").selectOption({ index: 5 });
  await field("Довж. по рапорту").fill("90");
  await field("Висота формату").fill("60");
  await field("Струмків").fill("2");
}
