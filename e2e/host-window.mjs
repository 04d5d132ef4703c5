// Runs the real desktop host (tevaro-host) under the X display of the test
// run: its page titles come back as the page's reports, and the document
// opener is a small script that records what it was given.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";
import { HOST_BIN, startServer } from "./harness.mjs";

const PAGE_HELPERS = path.join(path.dirname(fileURLToPath(import.meta.url)), "host-page.js");

// For `describe(..., { skip })`: the host needs an X display.
export function noDisplay() {
  return process.env.DISPLAY ? false : "no X display: run under xvfb-run -a";
}

// For a describe block: a fresh demo plant whose users all have `password`,
// and a scratch folder for the windows' homes; both go when the block ends.
export function hostPlant(prefix, password) {
  const plant = {};
  before(async () => {
    plant.work = fs.mkdtempSync(path.join(os.tmpdir(), `${prefix}-`));
    plant.server = await startServer({ env: { TEVARO_DEMO_PASSWORD: password } });
    plant.origin = plant.server.origin;
    plant.dbPath = plant.server.dbPath;
  });
  after(async () => {
    await plant.server?.stop();
    if (plant.work) fs.rmSync(plant.work, { recursive: true, force: true });
  });
  return plant;
}

// The user's folders (data, cache, runtime, config) under `home`: a second
// run with the same home is the same user starting the program again.
export function userFolders(home) {
  const folders = { XDG_DATA_HOME: "data", XDG_CACHE_HOME: "cache", XDG_RUNTIME_DIR: "run", XDG_CONFIG_HOME: "config" };
  const env = {};
  for (const [name, sub] of Object.entries(folders)) {
    env[name] = path.join(home, sub);
    fs.mkdirSync(env[name], { recursive: true, mode: 0o700 });
  }
  return env;
}

// Where the host keeps the documents it hands to the opener.
export const documentsDir = (home) => path.join(home, "run", "tevaro-documents");

// The opener's calls, one line per argument after a line with their count.
export function openerCalls(log) {
  const lines = fs.existsSync(log) ? fs.readFileSync(log, "utf8").split("\n").filter(Boolean) : [];
  const calls = [];
  for (let i = 0; i < lines.length; i += Number(lines[i]) + 1) calls.push(lines.slice(i + 1, i + 1 + Number(lines[i])));
  return calls;
}

// Resolves once the opener log at `log` holds `count` calls, or after
// `timeout` ms (the caller's check then shows what is missing): the window
// starts the opener and goes on without waiting for it to write.
export async function openerCallsReached(log, count, timeout = 15000) {
  const deadline = Date.now() + timeout;
  while (openerCalls(log).length < count && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
}

// A test script for the window: the page helpers and `drive(steps, args)`.
// `steps` is an async function (ui, args, { step, note }) written in the test.
export const driverScript = (steps, args = {}) =>
  `${fs.readFileSync(PAGE_HELPERS, "utf8")}\ndrive(${steps.toString()}, ${JSON.stringify(args)});\n`;

// Runs tevaro-host until its page title matches `until`; returns the titles
// it printed (and "alert: ..." lines for alerts). The opener records its
// arguments into `home`/opener.log instead of opening anything, unless
// `opener` names another program.
export async function runHost(options) {
  // A virtual X server starts over once its last client has left, and
  // refuses connections while it does: a window started in that moment
  // tries again.
  for (let attempt = 1; ; attempt++) {
    try {
      return await runHostOnce(options);
    } catch (e) {
      if (attempt === 3 || !/не вдалося відкрити графічний дисплей/.test(e.message)) throw e;
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
  }
}

function runHostOnce({ server, home, until, url, script, opener, settle, args = [], timeout = 40000 }) {
  fs.mkdirSync(home, { recursive: true });
  if (!opener) {
    opener = path.join(home, "record-opener");
    fs.writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$#" "$@" >> '${path.join(home, "opener.log")}'\n`, { mode: 0o755 });
  }
  const argv = ["--server", server, "--print-title", ...args];
  if (url) argv.push("--test-url", url);
  if (script) {
    const file = path.join(home, "test-script.js");
    fs.writeFileSync(file, script);
    argv.push("--test-script", file);
  }
  const child = spawn(HOST_BIN, argv, {
    env: { ...process.env, ...userFolders(home), TEVARO_HOST_OPENER: opener, WEBKIT_DISABLE_COMPOSITING_MODE: "1" },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const titles = [];
  let output = "";
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`no title matched ${until} within ${timeout} ms; titles: ${titles.join(" | ")}\noutput:\n${output}`));
    }, timeout);
    let pending = "";
    const onData = (chunk) => {
      output += chunk;
      pending += chunk;
      const lines = pending.split("\n");
      pending = lines.pop();
      for (const line of lines) {
        const m = line.match(/^title: (.*)$/) || line.match(/^(alert: .*)$/);
        if (!m) continue;
        titles.push(m[1]);
        if (until.test(m[1])) {
          clearTimeout(timer);
          // The window stays until what it started has happened.
          Promise.resolve(settle?.()).finally(() => {
            child.kill("SIGTERM");
            child.once("exit", () => resolve(titles));
          });
        }
      }
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", (chunk) => {
      output += chunk;
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      if (!titles.some((t) => until.test(t))) reject(new Error(`tevaro-host exited (${code}); output:\n${output}`));
    });
  });
}

// Runs a driver in the window until it reports; resolves to what its steps
// noted, the alerts the window showed and the opener's calls (the window
// waits up to 15 s for `opened` of them); rejects with the page's error.
export async function driveHost({ server, home, steps, args, opened = 0, timeout = 60000 }) {
  const log = path.join(home, "opener.log");
  const settle = () => openerCallsReached(log, opened);
  const titles = await runHost({ server, home, script: driverScript(steps, args), until: /^(done|error):/, settle, timeout });
  const last = titles.at(-1);
  if (last.startsWith("error:")) throw new Error(`${last}\ntitles: ${titles.join(" | ")}`);
  return {
    ...JSON.parse(last.slice("done:".length)),
    alerts: titles.filter((t) => t.startsWith("alert: ")).map((t) => t.slice(7)),
    opened: openerCalls(log),
  };
}
