// The die registry against the real plant server: a calculated die ordered
// with Cyrillic in every text field and a drawing attached; the downloaded
// sheet is flattened, carries the values and the drawing's page, and passes
// the PDF checkers.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { before, describe, it } from "node:test";
import { PDFDocument, StandardFonts } from "pdf-lib";
import { notBuilt, ROOT, usePlant } from "./harness.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "dies-e2e-password";
const OUT = path.join(ROOT, "build", "e2e-dies");

async function drawingPdf() {
  const doc = await PDFDocument.create();
  const page = doc.addPage([842, 595]);
  const font = await doc.embedFont(StandardFonts.Helvetica);
  page.drawText("DRAWING-PAGE-MARK 46x80", { x: 60, y: 520, size: 18, font });
  page.drawRectangle({ x: 60, y: 100, width: 300, height: 200, borderWidth: 1 });
  return Buffer.from(await doc.save());
}

describe("die registry", { skip: notBuilt("server", "web UI") }, () => {
  const plant = usePlant({ password: PASSWORD, user: "manager", tab: "directories", contextOptions: { acceptDownloads: true } });
  let page;

  before(async () => {
    ({ page } = plant);
    fs.mkdirSync(OUT, { recursive: true });
    await page.getByRole("tab", { name: "Ножі / Штампи", exact: true }).click();
    await page.locator("tbody tr").first().waitFor({ timeout: 15000 });
  });

  const dialog = () => page.locator('[role="dialog"]');
  const field = (label) => dialog().getByLabel(label, { exact: true });

  it("lists dies on hand with their drawings", async () => {
    assert.ok((await page.locator("tbody tr").count()) >= 40);
    assert.ok((await page.getByTitle("Клацніть, щоб відкрити креслення").count()) >= 10);
    await page.getByTitle("Клацніть, щоб відкрити креслення").first().hover();
    await page.getByText("Креслення PDF").first().waitFor();
    await page.screenshot({ path: path.join(ROOT, "build", "screens", "dies-tab.png") });
  });

  it("proposes a die from a label size and saves it as a calculated die", async () => {
    await page.getByRole("tab", { name: "Розрахункові штанці", exact: true }).click();
    await page.locator("tbody tr").first().waitFor();
    await page.getByRole("button", { name: "Розрахувати ніж" }).click();
    await field("Довжина етикетки (рапорт, мм):").fill("46");
    await field("Висота етикетки (формат, мм):").fill("80");
    await dialog().getByText(/^Варіанти Z \(Зубів\) \(\d+\)$/).waitFor();
    assert.equal(await field("Формат матеріалу БЕЗ металізації (мм):").inputValue(), "95");
    assert.equal(await field("Формат матеріалу С МЕТАЛІЗАЦІЄЮ (мм):").inputValue(), "100");
    await field("Примітка / Замовлення:").fill("Перевірка калькулятора");
    // The name follows the note on the next frame.
    const nameField = field("Найменування ножа (редагується):");
    await page.waitForFunction((el) => el.value.endsWith(" Перевірка калькулятора"), await nameField.elementHandle());
    const name = await nameField.inputValue();
    assert.match(name, /^z\d+ 46x80 Перевірка калькулятора$/);
    await page.screenshot({ path: path.join(ROOT, "build", "screens", "dies-calculator.png") });
    await dialog().getByRole("button", { name: "Зберегти в Розрахункові штанці" }).click();
    await page.getByText("Штанець успішно збережено в Розрахункові штанці").waitFor();
    await page.locator("tbody tr", { hasText: name }).waitFor();
  });

  it("orders a calculated die: filled, flattened, with the drawing, stored and downloaded", async () => {
    await page.getByRole("tab", { name: "Розрахункові штанці", exact: true }).click();
    const row = page.locator("tbody tr").first();
    await row.waitFor();
    await row.getByTitle("Замовити штанець").click();
    await dialog().getByText("Параметри розрахункового штампа:").waitFor();

    const values = {
      "Остаточна назва робочого штампа": "00240 Штамп Ґудзик",
      "Матеріал (опис)": "Папір напівглянцевий Їжак",
      "Підкладка (мкм)": "Глясин шістдесят",
      Доставка: "Львів, вулиця Городоцька",
      Коментарі: "Терміново, дякуємо щиро",
    };
    for (const [label, value] of Object.entries(values)) await field(label).fill(value);
    await field("Матеріал під порізку").selectOption("плівка");
    await field("Форма етикеток").selectOption("коло");

    // Not a PDF: refused, nothing attached.
    let chooser = page.waitForEvent("filechooser");
    await dialog().getByRole("button", { name: "Обрати файл" }).click();
    await (await chooser).setFiles({ name: "notes.pdf", mimeType: "application/pdf", buffer: Buffer.from("plain text") });
    await dialog().getByText("Файл «notes.pdf» не є PDF. Оберіть креслення у форматі PDF.").waitFor();

    chooser = page.waitForEvent("filechooser");
    await dialog().getByRole("button", { name: "Обрати файл" }).click();
    await (await chooser).setFiles({ name: "drawing.pdf", mimeType: "application/pdf", buffer: await drawingPdf() });
    await dialog().getByText("📄 drawing.pdf").waitFor();
    await page.screenshot({ path: path.join(ROOT, "build", "screens", "dies-order-dialog.png") });

    const download = page.waitForEvent("download", { timeout: 30000 });
    await dialog().getByRole("button", { name: "Підтвердити" }).click();
    const file = await download;
    assert.equal(file.suggestedFilename(), "00240_____________.pdf");
    const saved = path.join(OUT, "order.pdf");
    await file.saveAs(saved);
    await page.getByText('PDF успішно згенерований та штанець додано до "Робочі штанці"!').waitFor();

    const bytes = fs.readFileSync(saved);
    const doc = await PDFDocument.load(bytes);
    assert.ok(doc.getPageCount() >= 3, `pages: ${doc.getPageCount()}`);
    assert.equal(doc.getForm().getFields().length, 0, "the form is flattened");

    const check = spawnSync("qpdf", ["--check", saved], { encoding: "utf8" });
    assert.equal(check.status, 0, check.stdout + check.stderr);
    const text = spawnSync("pdftotext", [saved, "-"], { encoding: "utf8" }).stdout.replace(/\s+/g, " ");
    for (const value of Object.values(values)) assert.ok(text.includes(value), `pdftotext lacks "${value}"`);
    for (const word of ["плівка", "коло", "Supercut für Folie", "Kreis", "DRAWING-PAGE-MARK"])
      assert.ok(text.includes(word), `pdftotext lacks "${word}"`);
    const render = spawnSync("pdftoppm", ["-r", "70", "-png", "-f", "1", "-l", "3", saved, path.join(OUT, "order")]);
    assert.equal(render.status, 0);

    // Stored as a new working die whose drawing is the sheet.
    const stored = await page.evaluate(async () => {
      const list = await (await fetch("/api/WorkingDies")).json();
      const die = list.find((d) => d.name === "00240 Штамп Ґудзик");
      if (!die) return null;
      return (await (await fetch(`/api/WorkingDies/${die.id}`)).json()).imageBase64.slice(0, 6);
    });
    assert.equal(stored, "JVBERi");
  });
});
