// The 36 text fields of the die-order sheet: name, rectangle in points from
// the bottom-left corner (x1 y1 x2 y2) and the font size of the field's
// default appearance (0 = automatic). Page 1 carries the English names,
// page 2 the German ones, row by row.
export const PAGE_FIELDS = [
  [
    ["date", [194, 651, 279, 665], 10],
    ["labels_total", [232, 507, 277, 521], 10],
    ["z", [234, 482, 280, 496], 10],
    ["u", [518, 337, 563, 350], 10],
    ["across", [518, 311, 564, 324], 10],
    ["around", [518, 283, 564, 297], 10],
    ["material_cut", [156, 280, 278, 294], 10],
    ["height", [518, 257, 564, 270], 10],
    ["length", [517, 229, 563, 243], 10],
    ["label_shape", [156, 229, 278, 243], 10],
    ["gap_w", [517, 176, 562, 189], 10],
    ["label_material", [119, 173, 280, 187], 10],
    ["gap_l", [517, 150, 562, 162], 10],
    ["backing", [171, 144, 194, 158], 9],
    ["name", [118, 118, 281, 132], 11],
    ["web", [517, 95, 563, 108], 10],
    ["comments", [33, 22, 281, 54], 0],
    ["delivery", [317, 21, 565, 53], 0],
  ],
  [
    ["Datum", [195, 641, 280, 655], 10],
    ["Nutzenanzahl", [233, 495, 278, 509], 10],
    ["Zahnezahl", [233, 469, 279, 483], 10],
    ["umfang", [518, 326, 563, 339], 10],
    ["rund", [519, 301, 562, 315], 10],
    ["quer", [518, 278, 563, 291], 10],
    ["ausführung", [157, 276, 279, 290], 10],
    ["B", [518, 253, 562, 266], 10],
    ["L", [518, 228, 564, 242], 10],
    ["nutzenform", [156, 228, 278, 242], 10],
    ["A1", [518, 179, 563, 192], 10],
    ["material", [119, 171, 280, 185], 10],
    ["A2", [518, 156, 563, 168], 10],
    ["trägermaterial", [171, 141, 194, 155], 9],
    ["text auf stanze", [119, 115, 282, 129], 11],
    ["blechbreite", [518, 106, 562, 119], 10],
    ["Kontaktperson", [33, 44, 281, 76], 0],
    ["versand", [316, 44, 564, 76], 0],
  ],
];

// A4 as the sheet is defined, in points.
export const PAGE_SIZE = [595.32, 841.92];
