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

// A plain-text document (an order's card) as A4 pages in the embedded font:
// a heading, then the lines as they are, wrapped at the margin. Pictograms
// the font has no glyph for are left out rather than printed as boxes.
export async function textPdf(font, title, text) {
  const { pdf, fontkit } = await load();
  const doc = await pdf.PDFDocument.create();
  doc.registerFontkit(fontkit);
  doc.setTitle(title);
  const face = await doc.embedFont(font, { subset: true });
  const known = new Set(face.getCharacterSet());
  const [width, height, margin, size, lead] = [595.28, 841.89, 42, 10, 13.5];
  let page;
  let y = 0;
  const put = (line, at = size) => {
    if (!page || y - lead < margin) {
      page = doc.addPage([width, height]);
      y = height - margin;
    }
    y -= at * 1.35;
    if (line) page.drawText(line, { x: margin, y, size: at, font: face });
  };
  const printable = (line) => {
    const kept = [...line].filter((ch) => known.has(ch.codePointAt(0))).join("");
    // A line that began with a pictogram starts at the margin, not a space in.
    return /^\s/.test(line) ? kept : kept.trimStart();
  };
  const wrap = (line) => {
    const out = [];
    let current = "";
    for (const word of line.split(/(?<=\s)/)) {
      const next = current + word;
      if (current && face.widthOfTextAtSize(next.trimEnd(), size) > width - 2 * margin) {
        out.push(current.trimEnd());
        current = word;
      } else {
        current = next;
      }
    }
    out.push(current.trimEnd());
    return out;
  };
  put(printable(title), 14);
  put("");
  for (const line of text.split("\n")) for (const part of wrap(printable(line))) put(part);
  return doc.save();
}
