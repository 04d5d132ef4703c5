#!/usr/bin/env node
// Assembles the built web UI folder dist/ (served by the plant server under
// /tevaro-web/ and carried by the desktop host): the page shell with hashed
// asset names, the WebAssembly code, the stylesheet, the bridge module, the
// manifest, the self-removing worker, fonts, images and icons.
//
// Usage: node tools/web/assemble.mjs [--force]
// Skips all work when none of its inputs changed since the last run.
import { createHash } from "node:crypto";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const r = (...parts) => path.join(root, ...parts);

const DIST = r("dist");
const STAMP = r("build", "web", "dist.stamp");
const WEB_CODE = process.env.TEVARO_WEB_CODE || r("build", "wasm", "ui", "web", "tevaro_web.js");
// The compiled code beside it, unless the build embedded it into the script.
const WEB_WASM = WEB_CODE.replace(/\.js$/, ".wasm");
const LIBERATION_SANS = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const OUTFIT_DIR = r("node_modules", "@fontsource", "outfit", "files");
const OUTFIT_WEIGHTS = [300, 400, 500, 600, 700, 800];
// The typeface ships no Cyrillic subset; these are all it has.
const OUTFIT_SUBSETS = ["latin", "latin-ext"];

const outfitFiles = OUTFIT_WEIGHTS.flatMap((w) => OUTFIT_SUBSETS.map((s) => `outfit-${s}-${w}-normal.woff2`));
// Cyrillic comes from Manrope, next in the font stack: only its Cyrillic
// subset is carried, so Latin text stays in Outfit.
const MANROPE_DIR = r("node_modules", "@fontsource", "manrope", "files");
const manropeFiles = OUTFIT_WEIGHTS.map((w) => `manrope-cyrillic-${w}-normal.woff2`);

// Files copied as they are: dist name -> source.
const plainCopies = [
  ["manifest.json", r("web", "manifest.json")],
  ["sw.js", r("web", "sw.js")],
  ["arial.ttf", LIBERATION_SANS],
  ["bg.jpg", r("assets", "bg.jpg")],
  ["favicon.png", r("assets", "favicon.png")],
  ["icon-192.png", r("assets", "icon-192.png")],
  ["icon-512.png", r("assets", "icon-512.png")],
  ["favicon.svg", r("assets", "favicon.svg")],
  ["icons.svg", r("assets", "icons.svg")],
  ...outfitFiles.map((f) => [`fonts/${f}`, path.join(OUTFIT_DIR, f)]),
  ...manropeFiles.map((f) => [`fonts/${f}`, path.join(MANROPE_DIR, f)]),
];
const optionalCopies = [];
// The die-order form: its sheet is drawn here (tools/die-order), its filler
// module and the PDF library it loads go into assets/ under hashed names.
const dieOrderSources = [
  r("tools", "die-order", "template.mjs"),
  r("tools", "die-order", "fields.mjs"),
  r("ui", "web", "die_order.mjs"),
  r("node_modules", "pdf-lib", "dist", "pdf-lib.esm.min.js"),
  r("node_modules", "@pdf-lib", "fontkit", "dist", "fontkit.umd.min.js"),
];

// The labels' QR encoder: its module and the generator it loads, under
// hashed names in assets/.
const qrSources = [r("ui", "web", "qr_code.mjs"), r("node_modules", "nayuki-qr-code-generator", "index.js")];

function fail(message) {
  console.error(`assemble: ${message}`);
  process.exit(1);
}

export function contentHash(bytes) {
  return createHash("sha256").update(bytes).digest("base64url").slice(0, 8);
}

function listFiles(dir, accept, out = []) {
  if (!fs.existsSync(dir)) return out;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) listFiles(full, accept, out);
    else if (accept(entry.name)) out.push(full);
  }
  return out;
}

function uiSources() {
  return listFiles(r("ui"), (name) => /\.(cpp|hpp|h|cc)$/.test(name)).sort();
}

function fingerprint(inputs) {
  const h = createHash("sha256");
  for (const file of inputs) {
    if (!fs.existsSync(file)) {
      h.update(`${file} absent\n`);
      continue;
    }
    const st = fs.statSync(file);
    h.update(`${file} ${st.size} ${st.mtimeMs}\n`);
  }
  return h.digest("hex");
}

function tailwindCli() {
  const pkgDir = r("node_modules", "@tailwindcss", "cli");
  const pkgFile = path.join(pkgDir, "package.json");
  if (!fs.existsSync(pkgFile)) fail("@tailwindcss/cli is not installed (run npm ci)");
  const pkg = JSON.parse(fs.readFileSync(pkgFile, "utf8"));
  const bin = typeof pkg.bin === "string" ? pkg.bin : Object.values(pkg.bin)[0];
  return path.join(pkgDir, bin);
}

function buildCss(outFile) {
  const result = spawnSync(process.execPath, [tailwindCli(), "-i", r("web", "styles.css"), "-o", outFile, "--minify"], {
    cwd: root,
    encoding: "utf8",
  });
  if (result.status !== 0) fail(`Tailwind failed:\n${result.stdout}${result.stderr}`);
  return fs.readFileSync(outFile);
}

export function fillShell(template, names) {
  let html = template;
  for (const [token, value] of Object.entries(names)) {
    const marker = `{{${token}}}`;
    if (!html.includes(marker)) fail(`web/index.html has no ${marker}`);
    html = html.split(marker).join(value);
  }
  return html;
}

// Precompressed copies beside the text-like files (name.gz, name.br): the
// plant server sends the one the browser accepts instead of compressing per
// request. The page shell stays as it is (it is small, and its security
// policy hashes its inline scripts). The WebAssembly code is the largest file
// of all and shrinks to about a quarter.
const COMPRESSIBLE = /\.(js|mjs|css|svg|json|webmanifest|ttf|txt|wasm)$/;
export function compressVariants(dir) {
  for (const file of listFiles(dir, (name) => COMPRESSIBLE.test(name))) {
    const bytes = fs.readFileSync(file);
    if (bytes.length < 1024) continue;
    fs.writeFileSync(`${file}.gz`, zlib.gzipSync(bytes, { level: 9 }));
    fs.writeFileSync(
      `${file}.br`,
      zlib.brotliCompressSync(bytes, {
        params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
      }),
    );
  }
}

// What a browser downloads of the web UI's code, said on every build so a
// change that makes it grow is seen where it is made.
const CODE_BUDGET_BROTLI = 400 * 1000;
function reportCodeSize(dir, files) {
  const size = (suffix) => files.reduce((sum, f) => sum + fs.statSync(path.join(dir, "assets", f + suffix)).size, 0);
  const kb = (bytes) => `${(bytes / 1000).toFixed(0)} KB`;
  const brotli = size(".br");
  console.log(`assemble: web UI code ${kb(size(""))} raw, ${kb(size(".gz"))} gzip, ${kb(brotli)} brotli`);
  if (brotli > CODE_BUDGET_BROTLI)
    console.warn(`assemble: warning: the web UI code is over its ${kb(CODE_BUDGET_BROTLI)} brotli budget (bench/README.md)`);
}

async function emitDieOrder(staging, emit, names) {
  const { makeTemplate } = await import("../die-order/template.mjs");
  fs.writeFileSync(path.join(staging, "die_order_template.pdf"), await makeTemplate());
  const pdfLib = emit("pdf-lib", "js", fs.readFileSync(dieOrderSources[3]));
  const fontkit = emit("fontkit", "js", fs.readFileSync(dieOrderSources[4]));
  const module = fillShell(fs.readFileSync(dieOrderSources[2], "utf8"), { "pdf-lib.js": pdfLib, "fontkit.js": fontkit });
  names["die-order.js"] = emit("die-order", "js", Buffer.from(module));
}

function emitQrCode(emit, names) {
  const generator = emit("qrcodegen", "js", fs.readFileSync(qrSources[1]));
  const module = fillShell(fs.readFileSync(qrSources[0], "utf8"), { "qrcodegen.js": generator });
  names["qr-code.js"] = emit("qr-code", "js", Buffer.from(module));
}

async function main() {
  const force = process.argv.includes("--force");
  const webRoomPresent = fs.existsSync(r("ui", "web", "CMakeLists.txt"));
  const codePresent = fs.existsSync(WEB_CODE);
  if (webRoomPresent && !codePresent) fail(`${path.relative(root, WEB_CODE)} is missing: the web UI build did not produce it`);

  const sources = [
    r("web", "index.html"),
    r("web", "styles.css"),
    r("web", "core.js"),
    r("tools", "web", "assemble.mjs"),
    WEB_CODE,
    WEB_WASM,
    ...plainCopies.map(([, src]) => src),
    ...optionalCopies.map(([, src]) => src),
    ...dieOrderSources,
    ...qrSources,
    ...uiSources(),
  ];
  for (const [name, src] of plainCopies) {
    if (!fs.existsSync(src)) fail(`${name}: source ${src} is missing`);
  }
  const stamp = fingerprint(sources);
  if (!force && fs.existsSync(path.join(DIST, "index.html")) && fs.existsSync(STAMP) && fs.readFileSync(STAMP, "utf8") === stamp) {
    console.log("dist/ is up to date");
    return;
  }

  // Build beside dist/ and swap at the end, so a failed run never leaves a
  // half-written folder and files of an older build never linger.
  const staging = `${DIST}.tmp`;
  fs.rmSync(staging, { recursive: true, force: true });
  fs.mkdirSync(path.join(staging, "assets"), { recursive: true });
  fs.mkdirSync(path.join(staging, "fonts"), { recursive: true });

  const names = {};
  const emit = (base, ext, bytes) => {
    const name = `${base}-${contentHash(bytes)}.${ext}`;
    fs.writeFileSync(path.join(staging, "assets", name), bytes);
    return name;
  };

  fs.mkdirSync(path.dirname(STAMP), { recursive: true });
  names["index.css"] = emit("index", "css", buildCss(path.join(path.dirname(STAMP), "index.css")));
  names["core.js"] = emit("core", "js", fs.readFileSync(r("web", "core.js")));
  await emitDieOrder(staging, emit, names);
  emitQrCode(emit, names);

  let template = fs.readFileSync(r("web", "index.html"), "utf8");
  const wasmScript = /[ \t]*<script data-part="wasm-name">[\s\S]*?<\/script>\n?/;
  if (codePresent) {
    const code = fs.readFileSync(WEB_CODE);
    names["index.js"] = emit("index", "js", code);
    // A build that embeds the .wasm (as Base64) needs no file and no address.
    if (code.includes("data:application/octet-stream;base64,AGFzbQ")) {
      template = template.replace(wasmScript, "");
    } else {
      if (!fs.existsSync(WEB_WASM)) fail(`${path.relative(root, WEB_WASM)} is missing beside the web UI code`);
      names["index.wasm"] = emit("index", "wasm", fs.readFileSync(WEB_WASM));
    }
  } else {
    console.log("assemble: the web UI code is not built yet (ui/web is missing): dist/ gets the page shell without it");
    template = template.replace(/[ \t]*<script src="\/tevaro-web\/assets\/\{\{index\.js\}\}"><\/script>\n?/, "");
    template = template.replace(wasmScript, "");
  }
  fs.writeFileSync(path.join(staging, "index.html"), fillShell(template, names));

  for (const [name, src] of plainCopies) fs.copyFileSync(src, path.join(staging, name));
  for (const [name, src] of optionalCopies) {
    if (fs.existsSync(src)) fs.copyFileSync(src, path.join(staging, name));
  }

  compressVariants(staging);
  if (names["index.wasm"]) reportCodeSize(staging, [names["index.js"], names["index.wasm"]]);

  fs.rmSync(DIST, { recursive: true, force: true });
  fs.renameSync(staging, DIST);
  fs.writeFileSync(STAMP, stamp);
  console.log(`dist/ assembled: ${Object.values(names).join(", ")}`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) await main();
