// The desktop host under Xvfb: the real window and web view, the command
// bridge and its origin check, against the real plant server.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { DIST, HOST_BIN, SERVER_BIN, notBuilt, startServer } from "./harness.mjs";
import { documentsDir, hostPlant, noDisplay, openerCallsReached, runHost } from "./host-window.mjs";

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
// The frame inherits the page's security policy, which lets inline scripts run
// only by their hash: its script is written without '&' and '"' so that the
// text inside srcdoc is byte for byte the script the frame runs.
const FRAME_PAGE = `<!doctype html><meta charset=utf-8><script>
const report = (text) => parent.postMessage(text, '*');
const handlers = window.webkit ? window.webkit.messageHandlers : null;
const channel = handlers ? handlers.tevaro : null;
if (window.__TEVARO_HOST__) report('frame-has-marker');
else if (!channel) report('frame-no-channel');
else Promise.resolve(channel.postMessage(JSON.stringify({ id: 1, command: 'open_pdf_from_bytes',
    args: { bytes: [1], fileName: 'frame' }, token: 'guess' })))
  .then((t) => report('frame-answer:' + t), (e) => report('frame-error:' + e));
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
    const home = path.join(work, name);
    fs.mkdirSync(home, { recursive: true });
    return { home, openerLog: path.join(home, "opener.log") };
  }

  const listed = (dir) => (fs.existsSync(dir) ? fs.readdirSync(dir) : []);

  it("a page of the configured server opens documents in a private folder, two of one name both", async () => {
    const { home, openerLog } = fresh("permitted");
    for (let run = 0; run < 2; run++) {
      const settle = () => openerCallsReached(openerLog, run + 1);
      const titles = await runHost({ server: plant.origin, url: "/tevaro-web/bridge.html", home, openerLog, settle, until: /^(ok|error|no-marker)/ });
      assert.equal(titles.at(-1), `ok:null:${plant.origin}`);
    }
    const docs = documentsDir(home);
    const first = path.join(docs, FILE_NAME);
    const second = path.join(docs, FILE_NAME.replace(/\.pdf$/, " (2).pdf"));
    for (const file of [first, second]) {
      assert.equal(fs.readFileSync(file, "latin1"), "%PDF");
      assert.equal(fs.statSync(file).mode & 0o777, 0o600, file);
    }
    assert.equal(fs.statSync(docs).mode & 0o777, 0o700);
    assert.deepEqual(readLines(openerLog), ["1", first, "1", second]);
  });

  it("a page of another origin gets no marker and makes no file", async () => {
    const { home, openerLog } = fresh("refused");
    const titles = await runHost({ server: plant.origin, url: `${foreign.origin}/bridge.html`, home, openerLog, until: /^(ok|error|no-marker)/ });
    assert.equal(titles.at(-1), "no-marker");
    assert.deepEqual(listed(documentsDir(home)), []);
    assert.deepEqual(readLines(openerLog), []);
  });

  it("localhost is trusted only with --dev", async () => {
    const local = plant.origin.replace("127.0.0.1", "localhost");
    const { home, openerLog } = fresh("localhost");
    const refused = await runHost({ server: foreign.origin, url: `${local}/tevaro-web/bridge.html`, home, openerLog, until: /^(ok|error|no-marker)/ });
    assert.equal(refused.at(-1), "no-marker");
    assert.deepEqual(readLines(openerLog), []);
    const dev = await runHost({ server: foreign.origin, url: `${local}/tevaro-web/bridge.html`, args: ["--dev"], home, openerLog, until: /^(ok|error|no-marker)/ });
    assert.equal(dev.at(-1), `ok:null:${foreign.origin}`);
  });

  it("a frame inside a permitted page cannot use the bridge", async () => {
    const { home, openerLog } = fresh("frame");
    const titles = await runHost({ server: plant.origin, url: "/tevaro-web/framed.html", home, openerLog, until: /^frame-/ });
    const last = titles.at(-1);
    assert.ok(last === "frame-no-channel" || /^frame-answer:.*"ok":false.*недійсний ключ сторінки/.test(last), last);
    assert.deepEqual(listed(documentsDir(home)), []);
  });

  it("a link to a foreign origin opens in the system browser and the window stays", async () => {
    const { home, openerLog } = fresh("link");
    const settle = () => openerCallsReached(openerLog, 1);
    const titles = await runHost({ server: plant.origin, url: "/tevaro-web/link.html", home, openerLog, settle, until: /^(still-here|outside)$/ });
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
    // The precompressed copies are for the plant server; the bundle leaves them out.
    const published = files(DIST).filter(([name]) => !/\.(gz|br)$/.test(name));
    assert.deepEqual(carried.sort(), published.sort(), "the bundle matches dist/ (rebuild the host after dist/ changes)");

    const { home, openerLog } = fresh("carried");
    const title = fs.readFileSync(path.join(DIST, "index.html"), "utf8").match(/<title>([^<]*)</)[1];
    const titles = await runHost({ server: plant.origin, url: "tevaro://app/index.html", home, openerLog, until: /\S/ });
    assert.equal(titles.at(-1), title);
  });
});

// The real web UI in the window. The test script reports what the page shows
// in its title once that has held for a while ("frame:<user>" or "login"),
// and whether the compromise alarm ever showed; with `credentials` it logs in
// through the form first.
const watchScript = ({ credentials = null, openDocument = false } = {}) => `(() => {
  const creds = ${JSON.stringify(credentials)};
  let alarm = false, last = "", since = Date.now(), typed = false, opened = false, done = false;
  const type = (el, value) => { el.value = value; el.dispatchEvent(new Event("input", { bubbles: true })); };
  setInterval(() => {
    if (done) return;
    if (document.body.textContent.includes("Compromised")) alarm = true;
    const avatar = document.querySelector('[data-part="avatar"]');
    const user = document.getElementById("login-user");
    const state = avatar ? "frame:" + avatar.title : user ? "login" : "";
    if (state !== last) { last = state; since = Date.now(); }
    if (state === "login" && creds && !typed) {
      typed = true;
      type(user, creds[0]);
      type(document.getElementById("login-password"), creds[1]);
      user.form.requestSubmit();
      return;
    }
    if (${openDocument} && state.startsWith("frame") && !opened && window.Module && Module.openDocument) {
      opened = true;
      Module.openDocument("data:application/pdf;base64,JVBERi0xLjQK", "Креслення 7");
      return;
    }
    if (state && Date.now() - since > 2500) {
      done = true;
      document.title = "state:" + state + " alarm:" + (alarm ? "yes" : "no");
    }
  }, 100);
})();`;

describe("desktop host with the web UI", { skip: notBuilt("server", "host", "web UI") || noDisplay() }, () => {
  const PASSWORD = "host-e2e-password";
  const plant = hostPlant("tevaro-host-ui-e2e", PASSWORD);
  const fresh = (name) => {
    const home = path.join(plant.work, name);
    fs.mkdirSync(home);
    return home;
  };

  const run = (home, script, extra = {}) =>
    runHost({ server: plant.origin, home, script, until: /^state:/, timeout: 40000, ...extra });

  it("stays logged in across a restart and shows the plain login once the server session ends", async () => {
    const home = fresh("restart");
    const first = await run(home, watchScript({ credentials: ["manager", PASSWORD] }));
    assert.equal(first.at(-1), "state:frame:manager alarm:no");

    const second = await run(home, watchScript());
    assert.equal(second.at(-1), "state:frame:manager alarm:no", "the session cookie survived the restart");
    assert.equal(fs.statSync(path.join(home, "data", "com.tevaro.erp")).mode & 0o777, 0o700);

    // A password change ends every session of the user on the server.
    execFileSync(SERVER_BIN, ["user", "passwd", "manager", "--db", plant.dbPath], { input: `${PASSWORD}-2\n` });
    const third = await run(home, watchScript());
    assert.equal(third.at(-1), "state:login alarm:no");
  });

  it("tells the user why the desktop viewer could not open a document", async () => {
    const home = fresh("opener");
    const titles = await run(home, watchScript({ credentials: ["operator", PASSWORD], openDocument: true }), {
      opener: path.join(home, "no-such-viewer"),
      until: /^alert: /,
    });
    assert.equal(titles.at(-1), "alert: Не вдалося відкрити документ «Креслення 7»: No such file or directory");
  });
});
