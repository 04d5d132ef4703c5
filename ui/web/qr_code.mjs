// Gives the WebAssembly code a synchronous QR Code encoder: the modules of a
// text's symbol at error-correction level H as "0"/"1" characters, row by
// row. The assembler writes the generator's hashed file name in here.
import qrcodegen from "./{{qrcodegen.js}}";

const { QrCode } = qrcodegen;

globalThis.__tevaroQr = (text) => {
  const symbol = QrCode.encodeText(String(text), QrCode.Ecc.HIGH);
  let bits = "";
  for (let y = 0; y < symbol.size; y++) for (let x = 0; x < symbol.size; x++) bits += symbol.getModule(x, y) ? "1" : "0";
  return bits;
};
