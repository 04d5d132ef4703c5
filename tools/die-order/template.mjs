#!/usr/bin/env node
// Draws the die-order sheet: an A4 two-page PDF form, page 1 in Ukrainian
// with English field names, page 2 in German with German field names, the
// fields at fixed places so that the filled values land in their boxes.
//
// Usage: node tools/die-order/template.mjs OUT.pdf
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import fontkit from "@pdf-lib/fontkit";
import { PDFDocument, rgb } from "pdf-lib";
import { PAGE_FIELDS, PAGE_SIZE } from "./fields.mjs";

export const ARTWORK_FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
export const ARTWORK_FONT_BOLD = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";

// What each box is, per page: the label printed beside (or above) it.
const LABELS = [
  {
    date: "Дата замовлення",
    labels_total: "Всього етикеток на штанці",
    z: "Кількість зубів (Z)",
    u: "Розгортка (мм)",
    across: "Кількість струмків",
    around: "Етикеток по колу",
    material_cut: "Матеріал під порізку",
    height: "Висота етикетки (мм)",
    length: "Довжина етикетки (мм)",
    label_shape: "Форма етикеток",
    gap_w: "Зазор по ширині (мм)",
    label_material: "Опис матеріалу",
    gap_l: "Зазор за довжиною (мм)",
    backing: "Підкладка (мкм)",
    name: "Назва на штанці",
    web: "Ширина пластини (мм)",
    comments: "Коментарі",
    delivery: "Доставка",
  },
  {
    Datum: "Bestelldatum",
    Nutzenanzahl: "Nutzenanzahl gesamt",
    Zahnezahl: "Zähnezahl (Z)",
    umfang: "Umfang (mm)",
    rund: "Bahnen quer",
    quer: "Nutzen im Umfang",
    "ausführung": "Ausführung",
    B: "Breite B (mm)",
    L: "Länge L (mm)",
    nutzenform: "Nutzenform",
    A1: "Abstand quer A1 (mm)",
    material: "Material",
    A2: "Abstand längs A2 (mm)",
    "trägermaterial": "Trägermaterial (µm)",
    "text auf stanze": "Text auf Stanze",
    blechbreite: "Blechbreite (mm)",
    Kontaktperson: "Kontaktperson / Kommentar",
    versand: "Versand",
  },
];

const HEADINGS = [
  {
    title: "ЗАМОВЛЕННЯ РОТАЦІЙНОГО ШТАНЦЮВАЛЬНОГО НОЖА",
    subtitle: "Tevaro ERP · виробництво самоклеючих етикеток",
    general: "Загальні дані",
    die: "Параметри штанця",
    material: "Матеріал і оформлення",
    footer: "Сторінка 1 з 2 · українською",
    sketch: "Схема етикеток на полотні",
  },
  {
    title: "BESTELLUNG ROTATIONS-STANZWERKZEUG",
    subtitle: "Tevaro ERP · Selbstklebeetiketten",
    general: "Allgemeine Angaben",
    die: "Werkzeugdaten",
    material: "Material und Ausführung",
    footer: "Seite 2 von 2 · Deutsch",
    sketch: "Nutzenanordnung auf der Bahn",
  },
];

const INK = rgb(0.12, 0.16, 0.22);
const LINE = rgb(0.55, 0.6, 0.68);
const ACCENT = rgb(0.11, 0.36, 0.75);

// Shrinks a label until it fits the room beside its box.
function fitted(font, text, size, room) {
  let s = size;
  while (s > 5 && font.widthOfTextAtSize(text, s) > room) s -= 0.25;
  return s;
}

function drawPage(doc, page, fonts, pageIndex) {
  const [W, H] = PAGE_SIZE;
  const h = HEADINGS[pageIndex];
  const { regular, bold } = fonts;
  page.drawRectangle({ x: 18, y: 12, width: W - 36, height: H - 24, borderColor: LINE, borderWidth: 1 });
  page.drawRectangle({ x: 18, y: H - 92, width: W - 36, height: 80, color: rgb(0.93, 0.95, 0.98) });
  page.drawText(h.title, { x: 33, y: H - 50, size: fitted(bold, h.title, 15, W - 70), font: bold, color: ACCENT });
  page.drawText(h.subtitle, { x: 33, y: H - 72, size: 9, font: regular, color: INK });

  const section = (text, y) => {
    page.drawLine({ start: { x: 28, y }, end: { x: W - 28, y }, thickness: 0.8, color: ACCENT });
    page.drawText(text, { x: 33, y: y + 5, size: 10, font: bold, color: ACCENT });
  };
  section(h.general, pageIndex === 0 ? 680 : 670);
  section(h.die, pageIndex === 0 ? 540 : 528);
  section(h.material, pageIndex === 0 ? 370 : 358);

  // A sketch of labels on the web with the sizes the right column asks for.
  const sx = 330, sy = pageIndex === 0 ? 400 : 388;
  page.drawText(h.sketch, { x: sx, y: sy + 118, size: 8, font: regular, color: INK });
  page.drawRectangle({ x: sx, y: sy, width: 220, height: 108, borderColor: LINE, borderWidth: 0.6 });
  for (let i = 0; i < 3; i++) {
    for (let j = 0; j < 2; j++) {
      page.drawRectangle({ x: sx + 14 + i * 68, y: sy + 12 + j * 46, width: 60, height: 38, borderColor: INK, borderWidth: 0.9 });
    }
  }
  page.drawText("L", { x: sx + 40, y: sy + 2, size: 7, font: bold, color: ACCENT });
  page.drawText("B", { x: sx + 4, y: sy + 28, size: 7, font: bold, color: ACCENT });
  page.drawText("A2", { x: sx + 73, y: sy + 2, size: 7, font: bold, color: ACCENT });
  page.drawText("A1", { x: sx + 4, y: sy + 51, size: 7, font: bold, color: ACCENT });

  page.drawText(h.footer, { x: W - 160, y: 2, size: 7, font: regular, color: LINE });
}

function drawBox(page, font, label, [x1, y1, x2, y2]) {
  // Just outside the field, whose widget paints its own background.
  page.drawRectangle({ x: x1 - 1.5, y: y1 - 1.5, width: x2 - x1 + 3, height: y2 - y1 + 3, borderColor: LINE, borderWidth: 0.7 });
  const tall = y2 - y1 > 20;
  if (tall) {
    // The two wide boxes at the foot carry their label above them.
    page.drawText(label, { x: x1 + 2, y: y2 + 5, size: 8, font, color: INK });
    return;
  }
  const left = x1 > 300 ? 300 : 33;
  const room = x1 - 6 - left;
  const size = fitted(font, label, 8.5, room);
  page.drawText(label, { x: left, y: y1 + 3.5, size, font, color: INK });
}

export async function makeTemplate() {
  const doc = await PDFDocument.create();
  doc.registerFontkit(fontkit);
  doc.setTitle("Замовлення штанцювального ножа / Bestellung Stanzwerkzeug");
  doc.setProducer("Tevaro ERP");
  doc.setCreator("Tevaro ERP");
  // Fixed dates keep the template the same from build to build.
  doc.setCreationDate(new Date(Date.UTC(2026, 0, 1)));
  doc.setModificationDate(new Date(Date.UTC(2026, 0, 1)));
  const fonts = {
    regular: await doc.embedFont(fs.readFileSync(ARTWORK_FONT), { subset: true }),
    bold: await doc.embedFont(fs.readFileSync(ARTWORK_FONT_BOLD), { subset: true }),
  };
  const form = doc.getForm();
  PAGE_FIELDS.forEach((fields, pageIndex) => {
    const page = doc.addPage(PAGE_SIZE);
    drawPage(doc, page, fonts, pageIndex);
    for (const [name, rect, size] of fields) {
      drawBox(page, fonts.regular, LABELS[pageIndex][name], rect);
      const field = form.createTextField(name);
      if (rect[3] - rect[1] > 20) field.enableMultiline();
      const [x1, y1, x2, y2] = rect;
      field.addToPage(page, { x: x1, y: y1, width: x2 - x1, height: y2 - y1, borderWidth: 0 });
      field.setFontSize(size);
    }
  });
  // Regenerating the (empty) appearances would write the size an automatic
  // field got for no text into its default appearance.
  return doc.save({ useObjectStreams: false, updateFieldAppearances: false });
}

async function main() {
  const out = process.argv[2];
  if (!out) {
    console.error("usage: node tools/die-order/template.mjs OUT.pdf");
    process.exit(2);
  }
  fs.mkdirSync(path.dirname(path.resolve(out)), { recursive: true });
  fs.writeFileSync(out, await makeTemplate());
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) await main();
