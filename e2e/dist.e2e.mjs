// The built web UI folder: exactly the carried files, hashed names that match
// their content, and assets of the promised kind and size.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, it } from "node:test";
import { contentHash } from "../tools/web/assemble.mjs";
import { DIST, ROOT } from "./harness.mjs";

const read = (name) => fs.readFileSync(path.join(DIST, name));

function listDist(dir = DIST, prefix = "") {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const rel = prefix + entry.name;
    return entry.isDirectory() ? listDist(path.join(dir, entry.name), `${rel}/`) : [rel];
  });
}

// Width and height from a PNG's IHDR chunk.
function pngSize(bytes) {
  assert.ok(bytes.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])), "not a PNG");
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// Width and height from a JPEG's first start-of-frame segment.
function jpegSize(bytes) {
  assert.equal(bytes.readUInt16BE(0), 0xffd8, "not a JPEG");
  let at = 2;
  while (at < bytes.length) {
    const marker = bytes.readUInt16BE(at);
    const length = bytes.readUInt16BE(at + 2);
    if (marker >= 0xffc0 && marker <= 0xffcf && ![0xffc4, 0xffc8, 0xffcc].includes(marker)) {
      return [bytes.readUInt16BE(at + 7), bytes.readUInt16BE(at + 5)];
    }
    at += 2 + length;
  }
  throw new Error("JPEG without a frame header");
}

const FIXED = [
  "index.html",
  "manifest.json",
  "sw.js",
  "arial.ttf",
  "bg.jpg",
  "favicon.png",
  "icon-192.png",
  "icon-512.png",
  "favicon.svg",
  "icons.svg",
];
const WEIGHTS = [300, 400, 500, 600, 700, 800];
const FONTS = [
  ...WEIGHTS.flatMap((w) => ["latin", "latin-ext"].map((subset) => `fonts/outfit-${subset}-${w}-normal.woff2`)),
  ...WEIGHTS.map((w) => `fonts/manrope-cyrillic-${w}-normal.woff2`),
];

describe("dist/", () => {
  assert.ok(fs.existsSync(path.join(DIST, "index.html")), "dist/ is not assembled (./tevaro build)");
  const all = listDist().sort();
  // Precompressed copies (name.gz, name.br) sit beside the files they copy.
  const variants = all.filter((f) => /\.(gz|br)$/.test(f));
  const files = all.filter((f) => !/\.(gz|br)$/.test(f));
  const hashed = files.filter((f) => f.startsWith("assets/"));
  const html = read("index.html").toString("utf8");
  const webCodeExpected = fs.existsSync(path.join(ROOT, "ui/web/CMakeLists.txt"));

  it("holds exactly the carried files", () => {
    const expected = [...FIXED, ...FONTS];
    // The die-order sheet is drawn by the assembler (tools/die-order).
    expected.push("die_order_template.pdf");
    assert.deepEqual(
      files.filter((f) => !f.startsWith("assets/")),
      expected.sort(),
    );
    const kinds = hashed.map((f) => f.replace(/-[A-Za-z0-9_-]{8}\./, "-HASH."));
    const expectedKinds = [
      "assets/core-HASH.js",
      "assets/index-HASH.css",
      "assets/die-order-HASH.js",
      "assets/pdf-lib-HASH.js",
      "assets/fontkit-HASH.js",
      "assets/qr-code-HASH.js",
      "assets/qrcodegen-HASH.js",
    ];
    if (webCodeExpected) expectedKinds.push("assets/index-HASH.js", "assets/index-HASH.wasm");
    assert.deepEqual(kinds.sort(), expectedKinds.sort(), hashed.join(", "));
  });

  it("carries gzip and brotli copies of the code and the larger text files, each the same bytes", async () => {
    const zlib = await import("node:zlib");
    const compressible = files.filter((f) => /\.(js|mjs|css|svg|json|webmanifest|ttf|txt|wasm)$/.test(f) && read(f).length >= 1024);
    assert.ok(compressible.length > 0);
    if (webCodeExpected) assert.ok(compressible.some((f) => f.endsWith(".wasm")), "the .wasm has no compressed copies");
    for (const f of compressible) {
      assert.ok(zlib.gunzipSync(read(`${f}.gz`)).equals(read(f)), `${f}.gz`);
      assert.ok(zlib.brotliDecompressSync(read(`${f}.br`)).equals(read(f)), `${f}.br`);
    }
    for (const v of variants) assert.ok(files.includes(v.replace(/\.(gz|br)$/, "")), `${v} copies nothing`);
  });

  it("names each hashed file by its own content and links it from the shell", () => {
    for (const file of hashed) {
      const [, hash] = path.basename(file).match(/-([A-Za-z0-9_-]{8})\.[a-z]+$/);
      assert.equal(hash, contentHash(read(file)), `${file}: name does not match content`);
    }
    const css = hashed.find((f) => f.endsWith(".css"));
    const core = hashed.find((f) => f.startsWith("assets/core-"));
    const code = hashed.find((f) => /^assets\/index-.*\.js$/.test(f));
    assert.ok(html.includes(`<link rel="stylesheet" href="/tevaro-web/${css}" />`));
    assert.ok(html.includes(`window.__TEVARO_CORE_MODULE__ = "/tevaro-web/${core}";`));
    if (code) {
      // The code comes after the core module's address and the mount point.
      const tag = `<script src="/tevaro-web/${code}"></script>`;
      assert.ok(html.includes(tag), "the shell does not load the web UI code");
      assert.ok(html.indexOf(tag) > html.indexOf("__TEVARO_CORE_MODULE__"));
      assert.ok(html.indexOf(tag) > html.indexOf('<div id="root"></div>'));
      // The runtime finds its compiled code under the code's own hashed name.
      const wasm = hashed.find((f) => f.endsWith(".wasm"));
      assert.ok(html.includes(`"/tevaro-web/${wasm}"`), "the shell does not name the .wasm");
      assert.ok(html.indexOf(`"/tevaro-web/${wasm}"`) < html.indexOf("<link rel=\"stylesheet\""), "the .wasm is fetched after the stylesheet");
      assert.ok(!read(code).includes("data:application/octet-stream;base64,AGFzbQ"), "the code still embeds the .wasm");
    }
    assert.doesNotMatch(html, /\{\{[^}]*\}\}/, "a placeholder was left in the shell");
  });

  it("copies the worker, the manifest and the Liberation Sans font unchanged", () => {
    assert.ok(read("sw.js").equals(fs.readFileSync(path.join(ROOT, "web/sw.js"))));
    assert.ok(read("manifest.json").equals(fs.readFileSync(path.join(ROOT, "web/manifest.json"))));
    assert.ok(
      read("arial.ttf").equals(fs.readFileSync("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf")),
    );
  });

  it("has each icon at the size its name says and a 1024 x 576 background", () => {
    assert.deepEqual(pngSize(read("favicon.png")), [32, 32]);
    assert.deepEqual(pngSize(read("icon-192.png")), [192, 192]);
    assert.deepEqual(pngSize(read("icon-512.png")), [512, 512]);
    const manifest = JSON.parse(read("manifest.json"));
    for (const { src, sizes } of manifest.icons) {
      const [w, h] = pngSize(read(path.basename(src)));
      assert.equal(`${w}x${h}`, sizes, src);
    }
    assert.deepEqual(jpegSize(read("bg.jpg")), [1024, 576]);
    for (const svg of ["favicon.svg", "icons.svg"]) assert.match(read(svg).toString("utf8"), /^<svg [^>]*xmlns="http:\/\/www\.w3\.org\/2000\/svg"/);
  });

  it("declares Outfit and Manrope's Cyrillic 300-800 with font files that exist beside the stylesheet", () => {
    const cssFile = hashed.find((f) => f.endsWith(".css"));
    const css = read(cssFile).toString("utf8");
    const faces = [...css.matchAll(/@font-face\{([^}]*)\}/g)].map((m) => m[1]);
    const weights = { Outfit: new Set(), Manrope: new Set() };
    for (const face of faces) {
      const family = face.match(/font-family:\s*"?(Outfit|Manrope)"?/)?.[1];
      assert.ok(family, face);
      weights[family].add(Number(face.match(/font-weight:\s*(\d+)/)[1]));
      if (family === "Manrope") assert.match(face, /unicode-range:\s*U\+0*301,\s*U\+0*400-0*45F/i, "Manrope only for Cyrillic");
      for (const [, url] of face.matchAll(/url\(["']?([^)"']+)["']?\)/g)) {
        assert.ok(fs.existsSync(path.join(DIST, "assets", url)), `${url} does not exist relative to ${cssFile}`);
      }
    }
    assert.deepEqual([...weights.Outfit].sort(), WEIGHTS);
    assert.deepEqual([...weights.Manrope].sort(), WEIGHTS);
    assert.match(css, /body\{font-family:\s*"?Outfit"?,\s*"?Manrope"?,\s*sans-serif/);
  });

  // Colour utilities written in the C++ views must reach the stylesheet; this
  // is what proves Tailwind scans ui/.
  const utility = /^(?:dark:)?(?:bg|text|border)-(?:slate|gray|zinc|blue|red|green|emerald|amber)-\d{2,3}$/;
  const used = new Set();
  const walk = (dir) => {
    if (!fs.existsSync(dir)) return;
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (/\.(cpp|hpp)$/.test(entry.name) && !/_test\.cpp$/.test(entry.name)) {
        for (const [, literal] of fs.readFileSync(full, "utf8").matchAll(/"((?:[^"\\\n]|\\.)*)"/g)) {
          for (const token of literal.split(/\s+/)) if (utility.test(token)) used.add(token);
        }
      }
    }
  };
  walk(path.join(ROOT, "ui"));

  it("has a rule for every colour class the views use", { skip: used.size === 0 && "no view uses a colour class yet" }, () => {
    const css = read(hashed.find((f) => f.endsWith(".css"))).toString("utf8");
    const missing = [...used].filter((token) => !css.includes(`.${token.replace(":", "\\:")}`));
    assert.deepEqual(missing, [], `classes without a rule (of ${used.size} used)`);
  });
});
