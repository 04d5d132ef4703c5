// The generated die-order sheet: two A4 pages and the 36 text fields at
// their rectangles, names and font sizes, page by page.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { PDFDocument, PDFName, PDFTextField } from "pdf-lib";
import { PAGE_FIELDS, PAGE_SIZE } from "./fields.mjs";
import { makeTemplate } from "./template.mjs";

const bytes = await makeTemplate();
const doc = await PDFDocument.load(bytes);

test("two A4 pages", () => {
  assert.equal(doc.getPageCount(), 2);
  for (const page of doc.getPages()) {
    const { width, height } = page.getSize();
    assert.equal(width, PAGE_SIZE[0]);
    assert.equal(height, PAGE_SIZE[1]);
  }
});

test("36 text fields with their names, pages, rectangles and sizes", () => {
  const fields = doc.getForm().getFields();
  const expected = PAGE_FIELDS.flatMap((list, page) => list.map(([name, rect, size]) => ({ name, rect, size, page })));
  assert.equal(fields.length, 36);
  assert.deepEqual(
    fields.map((f) => f.getName()),
    expected.map((e) => e.name),
    "the template's order is page 1 then page 2, row by row",
  );
  const pageRefs = doc.getPages().map((p) => p.ref);
  fields.forEach((field, i) => {
    const want = expected[i];
    assert.ok(field instanceof PDFTextField, `${want.name} is a text field`);
    const widgets = field.acroField.getWidgets();
    assert.equal(widgets.length, 1, `${want.name}: one widget`);
    const r = widgets[0].getRectangle();
    assert.deepEqual([r.x, r.y, r.x + r.width, r.y + r.height], want.rect, `${want.name}: rectangle`);
    assert.equal(widgets[0].P(), pageRefs[want.page], `${want.name}: on page ${want.page + 1}`);
    const da = field.acroField.getDefaultAppearance();
    const size = /(\d+(?:\.\d+)?)\s+Tf/.exec(da);
    assert.ok(size, `${want.name}: a font size in ${da}`);
    assert.equal(Number(size[1]), want.size, `${want.name}: font size`);
  });
});

test("the labels are printed in Ukrainian and in German", () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "die-order-template-"));
  const file = path.join(dir, "template.pdf");
  fs.writeFileSync(file, bytes);
  const check = spawnSync("qpdf", ["--check", file], { encoding: "utf8" });
  assert.equal(check.status, 0, check.stdout + check.stderr);
  const text = (page) => spawnSync("pdftotext", ["-f", page, "-l", page, file, "-"], { encoding: "utf8" }).stdout;
  assert.match(text("1"), /ЗАМОВЛЕННЯ/);
  assert.match(text("1"), /Підкладка \(мкм\)/);
  assert.match(text("2"), /Trägermaterial/);
  assert.match(text("2"), /Blechbreite/);
  fs.rmSync(dir, { recursive: true, force: true });
});

test("the same sheet from build to build", async () => {
  assert.deepEqual(Buffer.from(await makeTemplate()), Buffer.from(bytes));
});
