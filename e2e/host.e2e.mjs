// The desktop host under Xvfb: the real window and web view, the command
// bridge and its origin check, against the real plant server.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { DIST, HOST_BIN, notBuilt, startServer } from "./harness.mjs";

const FILE_NAME = "Тест e2e.pdf";

// Calls the bridge once the page loads and reports the outcome in its title.
const BRIDGE_PAGE = `<!doctype html><meta charset="utf-8"><title>start</title>
<script>
const host = window.__TEVARO_HOST__;
const marked = !!(host && window.__TEVARO_IPC__ && window.__TEVARO_INTERNALS__);
if (!marked) document.title = "no-marker";
else host.invoke("open_pdf_from_bytes", { bytes: [37, 80, 68, 70], fileName: ${JSON.stringify(FILE_NAME)} })
  .then((r) => { document.title = "ok:" + JSON.stringify(r) + ":" + host.serverOrigin; },
        (e) => { document.title = "error:" + e; });
</script>`;

// A frame with an origin of its own (sandboxed) inside a permitted page: it
// gets no marker and its direct post to the message channel, with a guessed
// token, is refused. (Frames of foreign web origins are not even loaded.)
const FRAME_PAGE = `<!doctype html><meta charset="utf-8"><script>
const report = (text) => parent.postMessage(text, "*");
const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tevaro;
if (window.__TEVARO_HOST__) report("frame-has-marker");
else if (!channel) report("frame-no-channel");
else Promise.resolve(channel.postMessage(JSON.stringify({ id: 1, command: "open_pdf_from_bytes",
    args: { bytes: [1], fileName: "frame" }, token: "guess" })))
  .then((t) => report("frame-answer:" + t), (e) => report("frame-error:" + e));
</script>`;

const attr = (text) => text.replace(/&/g, "&amp;").replace(/"/g, "&quot;");
const FRAMED_PAGE = `<!doctype html><meta charset="utf-8"><title>start</title>
<script>addEventListener("message", (e) => { document.title = String(e.data); });</script>
<iframe sandbox="allow-scripts" srcdoc="${attr(FRAME_PAGE)}"></iframe>`;

// Clicks a link to a foreign origin: it must open outside, the window stays.
const linkPage = (foreignUrl) => `<!doctype html><meta charset="utf-8"><title>start</title>
<a id="out" href="${foreignUrl}">out</a>
<script>addEventListener("load", () => { document.getElementById("out").click();
  setTimeout(() => { document.title = "still-here"; }, 1500); });</script>`;

function noDisplay() {
  return process.env.DISPLAY ? false : "no X display: run under xvfb-run -a";
}

function writePages(dir, pages) {
  fs.mkdirSync(dir, { recursive: true });
  for (const [name, text] of Object.entries(pages)) fs.writeFileSync(path.join(dir, name), text);
}

// A second, unrelated web server on another loopback address.
function startForeignServer(root) {
  return new Promise((resolve, reject) => {
    const server = http.createServer((req, res) => {
      const name = path.basename(new URL(req.url, "http://x").pathname);
      const file = path.join(root, name);
      if (!fs.existsSync(file)) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { "content-type": "text/html; charset=utf-8" }).end(fs.readFileSync(file));
    });
    server.on("error", reject);
    server.listen(0, "127.0.0.2", () => resolve({ origin: `http://127.0.0.2:${server.address().port}`, server }));
  });
}

// Runs tevaro-host until its page title matches `until`; returns the titles
// it printed. The opener records its arguments instead of opening anything.
function runHost({ server, url, tmp, openerLog, until, timeout = 20000 }) {
  const opener = path.join(path.dirname(openerLog), "record-opener");
  fs.writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$#" "$@" >> '${openerLog}'\n`, { mode: 0o755 });
  const child = spawn(HOST_BIN, ["--server", server, "--test-url", url, "--print-title"], {
    env: { ...process.env, TMPDIR: tmp, TEVARO_HOST_OPENER: opener, WEBKIT_DISABLE_COMPOSITING_MODE: "1" },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const titles = [];
  let output = "";
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`no title matched ${until} within ${timeout} ms; output:\n${output}`));
    }, timeout);
    const onData = (chunk) => {
      output += chunk;
      for (const line of chunk.toString().split("\n")) {
        const m = line.match(/^title: (.*)$/);
        if (!m) continue;
        titles.push(m[1]);
        if (until.test(m[1])) {
          clearTimeout(timer);
          child.kill("SIGTERM");
          child.once("exit", () => resolve(titles));
        }
      }
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", (chunk) => { output += chunk; });
    child.on("exit", (code) => {
      clearTimeout(timer);
      if (!titles.some((t) => until.test(t))) reject(new Error(`tevaro-host exited (${code}); output:\n${output}`));
    });
  });
}

const readLines = (file) => (fs.existsSync(file) ? fs.readFileSync(file, "utf8").split("\n").filter(Boolean) : []);

describe("desktop host", { skip: notBuilt("server", "host") || noDisplay() }, () => {
  let work;
  let plant;
  let foreign;

  before(async () => {
    work = fs.mkdtempSync(path.join(os.tmpdir(), "tevaro-host-e2e-"));
    const web = path.join(work, "web");
    const foreignRoot = path.join(work, "foreign");
    writePages(foreignRoot, { "bridge.html": BRIDGE_PAGE, "outside.html": "<title>outside</title>" });
    foreign = await startForeignServer(foreignRoot);
    writePages(web, {
      "index.html": "<!doctype html><title>web</title>",
      "bridge.html": BRIDGE_PAGE,
      "framed.html": FRAMED_PAGE,
      "link.html": linkPage(`${foreign.origin}/outside.html`),
    });
    plant = await startServer({ web });
  });

  after(async () => {
    foreign?.server.close();
    await plant?.stop();
    if (work) fs.rmSync(work, { recursive: true, force: true });
  });

  function fresh(name) {
    const dir = path.join(work, name);
    fs.mkdirSync(path.join(dir, "tmp"), { recursive: true });
    return { tmp: path.join(dir, "tmp"), openerLog: path.join(dir, "opener.log") };
  }

  it("a page of the configured server opens a document through the bridge", async () => {
    const { tmp, openerLog } = fresh("permitted");
    const titles = await runHost({ server: plant.origin, url: "/tevaro-web/bridge.html", tmp, openerLog, until: /^(ok|error|no-marker)/ });
    assert.equal(titles.at(-1), `ok:null:${plant.origin}`);
    const file = path.join(tmp, FILE_NAME);
    assert.equal(fs.readFileSync(file, "latin1"), "%PDF");
    assert.deepEqual(readLines(openerLog), ["1", file]);
  });

  it("a page of another origin gets an error answer and no file", async () => {
    const { tmp, openerLog } = fresh("refused");
    const titles = await runHost({ server: plant.origin, url: `${foreign.origin}/bridge.html`, tmp, openerLog, until: /^(ok|error|no-marker)/ });
    assert.match(titles.at(-1), /^error:Команду відхилено/);
    assert.deepEqual(fs.readdirSync(tmp), []);
    assert.deepEqual(readLines(openerLog), []);
  });

  it("a frame inside a permitted page cannot use the bridge", async () => {
    const { tmp, openerLog } = fresh("frame");
    const titles = await runHost({ server: plant.origin, url: "/tevaro-web/framed.html", tmp, openerLog, until: /^frame-/ });
    const last = titles.at(-1);
    assert.ok(last === "frame-no-channel" || /^frame-answer:.*"ok":false.*недійсний ключ сторінки/.test(last), last);
    assert.deepEqual(fs.readdirSync(tmp), []);
  });

  it("a link to a foreign origin opens in the system browser and the window stays", async () => {
    const { tmp, openerLog } = fresh("link");
    const titles = await runHost({ server: plant.origin, url: "/tevaro-web/link.html", tmp, openerLog, until: /^(still-here|outside)$/ });
    assert.equal(titles.at(-1), "still-here");
    assert.deepEqual(readLines(openerLog), ["1", `${foreign.origin}/outside.html`]);
  });

  it("carries the built web UI and serves it under its own scheme", async (t) => {
    const carried = execFileSync(HOST_BIN, ["--list-bundle"], { encoding: "utf8" })
      .split("\n").filter(Boolean).map((line) => line.split(" "));
    if (!carried.length) {
      t.skip("tevaro-host was built without dist/ (empty bundle)");
      return;
    }
    const files = (dir, prefix = "") => fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
      e.isDirectory() ? files(path.join(dir, e.name), `${prefix}/${e.name}`) : [[`${prefix}/${e.name}`, String(fs.statSync(path.join(dir, e.name)).size)]]);
    assert.deepEqual(carried.sort(), files(DIST).sort(), "the bundle matches dist/ (rebuild the host after dist/ changes)");

    const { tmp, openerLog } = fresh("carried");
    const title = fs.readFileSync(path.join(DIST, "index.html"), "utf8").match(/<title>([^<]*)</)[1];
    const titles = await runHost({ server: plant.origin, url: "tevaro://app/index.html", tmp, openerLog, until: /\S/ });
    assert.equal(titles.at(-1), title);
  });
});
