// The die registry in the desktop window under Xvfb: a click on a die's
// drawing reaches the host's document opener with the drawing's bytes.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { DIST, HOST_BIN, notBuilt, startServer } from "./harness.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "dies-host-e2e-password";

// The real web UI with a script that does what a user would: log in, open
// the die tab and click the first drawing; it reports through the title.
const DRIVER = `<script>
(() => {
  const report = (t) => { document.title = t; };
  const wait = (find, what) => new Promise((resolve, reject) => {
    const start = Date.now();
    const tick = () => {
      const found = find();
      if (found) return resolve(found);
      if (Date.now() - start > 30000) return reject(new Error("no " + what));
      setTimeout(tick, 100);
    };
    tick();
  });
  const type = (el, value) => { el.value = value; el.dispatchEvent(new Event("input", { bubbles: true })); };
  const button = (text) => [...document.querySelectorAll("button, [role=tab]")].find((b) => b.textContent.trim() === text);
  addEventListener("load", async () => {
    try {
      type(await wait(() => document.querySelector('input[placeholder="Ім\\'я..."]'), "login"), "manager");
      type(document.querySelector('input[placeholder="••••••••"]'), ${JSON.stringify(PASSWORD)});
      button("Увійти").click();
      (await wait(() => document.querySelector('[data-tab="directories"]'), "sidebar")).click();
      (await wait(() => button("Ножі / Штампи"), "die tab")).click();
      (await wait(() => document.querySelector('[title="Клацніть, щоб відкрити креслення"]'), "drawing")).click();
      setTimeout(() => report("done"), 4000);
    } catch (e) {
      report("error:" + e.message);
    }
  });
})();
</script>`;

function copyDir(from, to) {
  fs.cpSync(from, to, { recursive: true });
}

// Runs the host until the page reports; the opener records its arguments.
function runHost({ server, url, tmp, openerLog, timeout = 60000 }) {
  const opener = path.join(path.dirname(openerLog), "record-opener");
  fs.writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${openerLog}'\n`, { mode: 0o755 });
  const child = spawn(HOST_BIN, ["--server", server, "--test-url", url, "--print-title"], {
    // The host keeps its documents under the user's folders: temporary ones here.
    env: { ...process.env, TMPDIR: tmp, XDG_RUNTIME_DIR: tmp, XDG_CACHE_HOME: tmp, TEVARO_HOST_OPENER: opener, WEBKIT_DISABLE_COMPOSITING_MODE: "1" },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`the page did not report within ${timeout} ms; output:\n${output}`));
    }, timeout);
    child.stdout.on("data", (chunk) => {
      output += chunk;
      const m = /^title: (done|error:.*)$/m.exec(output);
      if (!m) return;
      clearTimeout(timer);
      child.kill("SIGTERM");
      child.once("exit", () => resolve(m[1]));
    });
    child.stderr.on("data", (chunk) => {
      output += chunk;
    });
  });
}

describe("die drawing in the desktop window", {
  skip: notBuilt("server", "host", "web UI") || (process.env.DISPLAY ? false : "no X display"),
}, () => {
  let work;
  let plant;

  before(async () => {
    work = fs.mkdtempSync(path.join(os.tmpdir(), "tevaro-dies-host-"));
    const web = path.join(work, "web");
    copyDir(DIST, web);
    const shell = fs.readFileSync(path.join(DIST, "index.html"), "utf8");
    fs.writeFileSync(path.join(web, "drive-dies.html"), shell.replace("</body>", `${DRIVER}</body>`));
    plant = await startServer({ web, env: { TEVARO_DEMO_PASSWORD: PASSWORD } });
  });

  after(async () => {
    await plant?.stop();
    if (work) fs.rmSync(work, { recursive: true, force: true });
  });

  it("opens the drawing with the host's opener", async () => {
    const tmp = path.join(work, "tmp");
    fs.mkdirSync(tmp);
    const openerLog = path.join(work, "opener.log");
    const outcome = await runHost({ server: plant.origin, url: "/tevaro-web/drive-dies.html", tmp, openerLog });
    assert.equal(outcome, "done");
    const opened = fs.existsSync(openerLog) ? fs.readFileSync(openerLog, "utf8").split("\n").filter(Boolean) : [];
    assert.equal(opened.length, 1, `opener calls: ${opened.join(", ")}`);
    // The host keeps documents in a private folder of its own.
    assert.match(path.basename(opened[0]), /^\d{5} z\d+ \d+x\d+\.pdf$/);
    assert.equal(fs.readFileSync(opened[0]).subarray(0, 5).toString("latin1"), "%PDF-");
  });
});
