// Fills the die-order sheet in the browser: sets the text fields with an
// embedded TrueType font (whole, so every glyph a user types is there),
// flattens the form and appends the pages of an attached drawing. The PDF
// library and its font engine are loaded on first use; the assembler writes
// their hashed file names into this module.
const PDF_LIB = "./{{pdf-lib.js}}";
const FONTKIT = "./{{fontkit.js}}";

let libs;
function load() {
  if (!libs) {
    libs = (async () => {
      const pdf = await import(new URL(PDF_LIB, import.meta.url).href);
      // The font engine is a plain script that sets a global.
      await import(new URL(FONTKIT, import.meta.url).href);
      return { pdf, fontkit: globalThis.fontkit };
    })();
    libs.catch(() => {
      libs = undefined;
    });
  }
  return libs;
}

const message = (e) => String((e && e.message) || e);

export async function fieldNames(template) {
  const { pdf } = await load();
  const doc = await pdf.PDFDocument.load(template);
  return doc.getForm().getFields().map((f) => f.getName());
}

export async function checkDrawing(bytes) {
  const { pdf } = await load();
  const doc = await pdf.PDFDocument.load(bytes);
  if (doc.getPageCount() < 1) throw new Error("документ не містить сторінок");
  return doc.getPageCount();
}

// values: [[fieldName, text], ...]. Resolves to the PDF bytes; rejects with
// { merge: true, message } when the drawing cannot be appended.
export async function fill(template, font, values, drawing) {
  const { pdf, fontkit } = await load();
  const doc = await pdf.PDFDocument.load(template);
  doc.registerFontkit(fontkit);
  const embedded = await doc.embedFont(font, { subset: false });
  const form = doc.getForm();
  const wanted = new Map(values);
  for (const field of form.getFields()) {
    const name = field.getName();
    if (!wanted.has(name)) continue;
    try {
      field.setText(wanted.get(name));
      field.updateAppearances(embedded);
    } catch (e) {
      console.error(`Поле ${name}:`, e);
    }
  }
  // The appearances are ours already; regenerating them would use a font
  // without Cyrillic.
  form.flatten({ updateFieldAppearances: false });
  if (drawing) {
    try {
      const src = await pdf.PDFDocument.load(drawing);
      const pages = await doc.copyPages(src, src.getPageIndices());
      for (const p of pages) doc.addPage(p);
    } catch (e) {
      throw { merge: true, message: message(e) };
    }
  }
  return doc.save();
}
