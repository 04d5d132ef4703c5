// Screen steps that several end-to-end tests take on the way to what they
// check: files chosen in the prepress editor, rolls scanned on the shop
// floor, locations made and filled in the warehouse.

// A 1 × 1 PNG, the smallest mockup there is.
export const PIXEL_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

// Gives `file` ({ name, mimeType, buffer }) to the file picker that clicking
// `trigger` opens.
export async function chooseFile(page, trigger, file) {
  const chooser = page.waitForEvent("filechooser");
  await trigger.click();
  await (await chooser).setFiles(file);
}

// In the prepress editor of an order without a mockup: the mockup section
// opened, the PNG chosen and its full-size link shown.
export async function attachMockup(page, editor) {
  await editor.getByText("1. Прев'ю макету (JPG / PNG):").click();
  await editor.getByText("Немає прев'ю макету").waitFor();
  await chooseFile(page, editor.getByText("Обрати файл..."), { name: "макет.png", mimeType: "image/png", buffer: PIXEL_PNG });
  await editor.getByText("🔍 Відкрити у повний розмір").waitFor({ state: "attached" });
}

// In the prepress editor: `file` uploaded as the label's production file;
// the caller waits for the alert that says so.
export async function uploadLabelFile(page, editor, file) {
  await editor.getByText("Адреси файлів замовлення:").click();
  await chooseFile(page, editor.getByTitle("Завантажити файл: Етикетка"), file);
}

// On the shop floor, a print job open: its completion dialog.
export async function openPrintCompletion(page, orderNumber) {
  await page.getByRole("button", { name: "Завершити" }).click();
  const dialog = page.locator("#print-completion");
  await dialog.getByText(`Завершення друку: Наряд ${orderNumber}`).waitFor();
  return dialog;
}

// In the print completion dialog: a roll scanned by barcode and listed.
export async function scanRoll(dialog, barcode) {
  const scan = dialog.getByPlaceholder("Зчитайте штрихкод рулону...");
  await scan.fill(barcode);
  await scan.press("Enter");
  await dialog.locator(`[data-roll="${barcode}"]`).waitFor();
}

// In the warehouse: the access code given for racks and rolls.
export async function enterWarehouseCode(page, code) {
  await page.locator("#wms-code").fill(code);
  await page.getByRole("button", { name: "Увійти до складу" }).click();
  await page.getByText("Код складу введено").waitFor();
}

// In the warehouse: a new location `name` on the WMS tab.
export async function addLocation(page, name) {
  await page.getByRole("tab", { name: "Управління складом (WMS)" }).click();
  await page.getByRole("button", { name: "Додати локацію" }).click();
  await page.getByLabel("Назва локації (напр. D-2-1)").fill(name);
  await page.getByRole("button", { name: "Створити" }).click();
  await page.getByText("Стелаж/локацію успішно створено!").waitFor();
}

// In the warehouse: the rolls `codes` put on location `name` by barcode, each
// acknowledged; the caller checks the shelf.
export async function placeRolls(page, name, codes) {
  await page.getByRole("tab", { name: `Стелаж ${name[0]}` }).click();
  await page.locator(`[data-location="${name}"]`).click();
  await page.getByRole("button", { name: "Розмістити рулони" }).click();
  const scan = page.getByLabel("Штрихкод рулону");
  for (const code of codes) {
    await scan.fill(code);
    await scan.press("Enter");
    await page.locator('[role="dialog"]').getByText(`✓ ${code}`).waitFor();
  }
  await page.getByRole("button", { name: "Готово" }).click();
}
