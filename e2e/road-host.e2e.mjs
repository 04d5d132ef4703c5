// The road of one order in the desktop window under Xvfb, for the steps that
// differ there: where the browser prints or downloads a document, the window
// hands it to the desktop's viewer through the host's opener. On a fresh demo
// plant the manager prices and launches an order and prints its card; the
// technologist uploads a die's drawing and opens it, then orders a
// calculated die. Each step checks what the window showed and the very file
// the opener was given.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { before, describe, it } from "node:test";
import { PDFDocument, StandardFonts } from "pdf-lib";
import { notBuilt } from "./harness.mjs";
import { driveHost, hostPlant, noDisplay } from "./host-window.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "road-host-e2e-password";
const ORDER = "Вікно Е2Е";
const DIE = "00250 Вікно E2E";
const MARK = "HOST-DRAWING-7310";

// The viewer's view of a PDF: its page count and its text in one line.
function readPdf(file) {
  const info = spawnSync("pdfinfo", [file], { encoding: "utf8" });
  assert.equal(info.status, 0, info.stderr);
  const text = spawnSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" });
  assert.equal(text.status, 0, text.stderr);
  return { pages: Number(info.stdout.match(/^Pages:\s+(\d+)/m)[1]), text: text.stdout.replace(/\s+/g, " ") };
}

function assertPdf(file) {
  assert.equal(fs.readFileSync(file).subarray(0, 5).toString("latin1"), "%PDF-", file);
  return readPdf(file);
}

describe("the road of one order in the desktop window", { skip: notBuilt("server", "host", "web UI") || noDisplay() }, () => {
  const plant = hostPlant("tevaro-road-host", PASSWORD);
  let drawing;

  before(async () => {
    const doc = await PDFDocument.create();
    doc.addPage([600, 400]).drawText(MARK, { x: 40, y: 300, size: 20, font: await doc.embedFont(StandardFonts.Courier) });
    drawing = Buffer.from(await doc.save());
  });

  // One window per user, as each logs in on a desktop of their own.
  const drive = (user, opened, steps, args) =>
    driveHost({ server: plant.origin, home: path.join(plant.work, user), steps, opened, args: { user, password: PASSWORD, ...args } });

  it("the manager launches an order and its card opens as a PDF in the desktop viewer", async () => {
    const seen = await drive("manager", 1, async (ui, { user, password, name }, { step, note }) => {
      step("login");
      await ui.login(user, password);
      await ui.openTab("manager", "Панель менеджера");
      step("calculator");
      await ui.click(/Створити калькуляцію з нуля/);
      const module = async (title) => {
        ui.button("Назад до всіх модулів")?.click();
        await ui.click(new RegExp(title));
      };
      await module("Загальна інформація");
      await ui.choose("Клієнт", 1);
      await ui.fill("Назва замовлення", name);
      await module("Матеріал та Друк");
      await ui.choose("Основна самоклейка", /Напівглянець/i);
      await ui.fill("Фарб", "2");
      await module("Параметри висічки");
      await ui.choose("Друкарський рапорт", 5);
      await ui.fill("Довж. по рапорту", "90");
      await ui.fill("Висота формату", "60");
      await ui.fill("Струмків", "2");
      step("launch");
      await ui.click("ЗАПУСТИТИ В РОБОТУ");
      note("strip", ui.text(await ui.waitText(/^Запущено в роботу: наряд №/)));
      step("card");
      await ui.click("Картка замовлення");
      note("cardTitle", ui.text(await ui.waitText(/^Картка розрахунку:/, ui.dialog)));
      note("price", ui.text(ui.dialog().querySelector("pre")).match(/ЦІНА ДЛЯ КЛІЄНТА: [^(]*/)?.[0]);
      await ui.click("Друкувати", ui.dialog);
    }, { name: ORDER });

    assert.ok(seen.alerts.includes("Замовлення запущено у виробництво!"), seen.alerts.join(" | "));
    const number = seen.strip.match(/наряд №(\S+)/)[1];
    assert.equal(seen.strip, `Запущено в роботу: наряд №${number} «${ORDER}»`);
    assert.equal(seen.cardTitle, `Картка розрахунку: ${ORDER}`);
    assert.match(seen.price, /^ЦІНА ДЛЯ КЛІЄНТА: [\d\s]+ грн $/);

    assert.equal(seen.opened.length, 1, JSON.stringify(seen.opened));
    const [file] = seen.opened[0];
    assert.match(path.basename(file), /^_+ _[\w-]+\.pdf$/);
    const { text } = assertPdf(file);
    for (const part of [`Наряд №${number}`, `Назва: ${ORDER}`, "ЦІНА ДЛЯ КЛІЄНТА:"]) assert.ok(text.includes(part), `the card's PDF lacks «${part}»: ${text}`);
  });

  it("the technologist opens a die's uploaded drawing and orders a calculated die as a PDF", async () => {
    const seen = await drive("technologist", 2, async (ui, { user, password, drawing, mark, die }, { step, note }) => {
      step("login");
      await ui.login(user, password);
      await ui.openTab("directories", "Довідники та бази даних");
      await ui.click("Ножі / Штампи");
      step("upload");
      // A die on hand that has no drawing yet.
      const bare = await ui.wait(() => ui.all("tbody tr").find((r) => !ui.byTitle("Клацніть, щоб відкрити креслення", r)), "штанець без креслення");
      const name = ui.text(bare.querySelector("td"));
      note("die", name);
      await ui.click("Редагувати", bare);
      await ui.waitText("Зображення відсутнє", ui.dialog);
      ui.pickNext(`${mark}.pdf`, "application/pdf", drawing);
      await ui.click("Завантажити креслення", ui.dialog);
      await ui.waitText("Креслення PDF", ui.dialog);
      await ui.click("Зберегти зміни", ui.dialog);
      await ui.wait(() => !ui.dialog(), "діалог закрито");
      step("drawing");
      const row = await ui.wait(() => ui.all("tbody tr").find((r) => ui.text(r.querySelector("td")) === name), "рядок після збереження");
      ui.byTitle("Клацніть, щоб відкрити креслення", row).click();
      // The drawing is read before it opens; a new tab would drop that read.
      await ui.sleep(500);
      step("order");
      await ui.click("Розрахункові штанці");
      const calculated = await ui.wait(() => ui.all("tbody tr").find((r) => ui.button("Замовити штанець", r)), "розрахунковий штанець");
      note("calculated", ui.text(calculated.querySelector("td")));
      await ui.click("Замовити штанець", calculated);
      await ui.waitText("Параметри розрахункового штампа:", ui.dialog);
      await ui.fill("Остаточна назва робочого штампа", die, ui.dialog);
      ui.pickNext("drawing.pdf", "application/pdf", drawing);
      await ui.click("Обрати файл", ui.dialog);
      await ui.waitText("📄 drawing.pdf", ui.dialog);
      await ui.click("Підтвердити", ui.dialog);
      note("banner", ui.text(await ui.waitText(/^PDF успішно згенерований/)));
      note("dialogClosed", !ui.dialog());
    }, { drawing: drawing.toString("base64"), mark: MARK, die: DIE });

    assert.deepEqual(seen.alerts, []);
    assert.equal(seen.opened.length, 2, JSON.stringify(seen.opened));
    const [[drawn], [ordered]] = seen.opened;
    assert.equal(path.basename(drawn), `${seen.die.replace(/[^a-zA-Z0-9_\-\s]/g, "_")}.pdf`);
    assert.ok(fs.readFileSync(drawn).equals(drawing), "the viewer got the uploaded drawing as it was");

    assert.equal(seen.banner, 'PDF успішно згенерований та штанець додано до "Робочі штанці"!');
    assert.equal(seen.dialogClosed, true);
    assert.equal(path.basename(ordered), `${DIE.replace(/[^a-zA-Z0-9_-]/g, "_")}.pdf`);
    const { pages, text } = assertPdf(ordered);
    assert.equal(pages, 3, "the two pages of the sheet and the attached drawing");
    for (const part of [DIE, MARK]) assert.ok(text.includes(part), `the order PDF lacks «${part}»`);
  });
});
