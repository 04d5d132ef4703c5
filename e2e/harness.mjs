// End-to-end harness: the real plant server on a free loopback port with a
// fresh database, and Debian's Chromium driven through playwright-core.
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
export const DIST = path.join(ROOT, "dist");
export const SERVER_BIN = process.env.TEVARO_SERVER_BIN || path.join(ROOT, "build/native/server/tevaro-server");
export const HOST_BIN = process.env.TEVARO_HOST_BIN || path.join(ROOT, "build/native/host/tevaro-host");
export const WEB_CODE = process.env.TEVARO_WEB_CODE || path.join(ROOT, "build/wasm/ui/web/tevaro_web.js");

const PARTS = {
  server: { room: "server", built: SERVER_BIN },
  host: { room: "host", built: HOST_BIN },
  "web UI": { room: "ui/web", built: WEB_CODE },
};

// For `describe(name, { skip: notBuilt("server") }, ...)`: a reason to skip
// while a part is not in the checkout at all, false when it is built. A part
// whose sources exist but whose output is missing is an error, not a skip.
export function notBuilt(...parts) {
  const absent = [];
  for (const part of parts) {
    const { room, built } = PARTS[part];
    if (fs.existsSync(built)) continue;
    if (fs.existsSync(path.join(ROOT, room, "CMakeLists.txt"))) {
      throw new Error(`${part}: ${built} is missing although ${room}/ exists; build first (./tevaro build)`);
    }
    absent.push(`${room}/`);
  }
  return absent.length ? `not in this checkout yet: ${absent.join(", ")}` : false;
}

export function findChromium() {
  if (process.env.TEVARO_CHROMIUM) return process.env.TEVARO_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error("Chromium not found: install the Debian package chromium or set TEVARO_CHROMIUM");
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.unref();
    probe.on("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Servers still running when the test process ends are killed, so a crashed
// test never leaves one behind.
const running = new Set();
process.on("exit", () => {
  for (const child of running) child.kill("SIGKILL");
});

/**
 * Starts tevaro-server with a fresh temporary database.
 * Options: demo (default true), web (default dist/), args (extra flags), env,
 * readyTimeout (ms).
 * Returns { origin, port, dir, dbPath, lines, mark(), waitForLine(re, opts), stop() }.
 */
export async function startServer(options = {}) {
  const { demo = true, web = DIST, args = [], env = {}, readyTimeout = 20000 } = options;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tevaro-e2e-"));
  const dbPath = path.join(dir, "tevaro.db");
  const port = await freePort();
  const origin = `http://127.0.0.1:${port}`;
  const argv = ["--listen", `127.0.0.1:${port}`, "--db", dbPath, "--web", web, ...(demo ? ["--demo"] : []), ...args];
  const child = spawn(SERVER_BIN, argv, { cwd: dir, env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
  running.add(child);

  const lines = [];
  const waiters = new Set();
  let exited = null;
  const collect = (stream) => {
    let pending = "";
    stream.setEncoding("utf8");
    stream.on("data", (chunk) => {
      pending += chunk;
      const parts = pending.split("\n");
      pending = parts.pop();
      for (const line of parts) {
        lines.push(line.replace(/\r$/, ""));
        for (const check of waiters) check();
      }
    });
  };
  collect(child.stdout);
  collect(child.stderr);
  const exitPromise = new Promise((resolve) => {
    child.on("exit", (code, signal) => {
      exited = { code, signal };
      running.delete(child);
      for (const check of waiters) check();
      resolve(exited);
    });
  });

  const output = () => lines.join("\n");

  function waitForLine(re, { since = 0, timeout = 10000 } = {}) {
    return new Promise((resolve, reject) => {
      let timer;
      const check = () => {
        for (let i = since; i < lines.length; i++) {
          const match = lines[i].match(re);
          if (match) {
            waiters.delete(check);
            clearTimeout(timer);
            resolve(match);
            return;
          }
        }
        if (exited) {
          waiters.delete(check);
          clearTimeout(timer);
          reject(new Error(`server exited (${JSON.stringify(exited)}) before printing ${re}:\n${output()}`));
        }
      };
      timer = setTimeout(() => {
        waiters.delete(check);
        reject(new Error(`no server line matched ${re} within ${timeout} ms:\n${output()}`));
      }, timeout);
      waiters.add(check);
      check();
    });
  }

  async function stop() {
    if (!exited) {
      child.kill("SIGTERM");
      const done = await Promise.race([exitPromise, sleep(5000).then(() => null)]);
      if (!done) {
        child.kill("SIGKILL");
        await exitPromise;
      }
    }
    fs.rmSync(dir, { recursive: true, force: true });
    return exited;
  }

  // Ready once GET /api/Login answers at all: any status means it is serving.
  const deadline = Date.now() + readyTimeout;
  for (;;) {
    if (exited) {
      await stop();
      throw new Error(`tevaro-server exited at start (${JSON.stringify(exited)}):\n${output()}`);
    }
    try {
      await fetch(`${origin}/api/Login`, { signal: AbortSignal.timeout(1000) });
      break;
    } catch {
      if (Date.now() > deadline) {
        await stop();
        throw new Error(`tevaro-server did not answer on ${origin} within ${readyTimeout} ms:\n${output()}`);
      }
      await sleep(100);
    }
  }

  return { origin, port, dir, dbPath, lines, mark: () => lines.length, waitForLine, stop, process: child };
}

/**
 * Evaluates `fn` in the page until it gives a truthy value (async functions
 * are awaited, unlike page.waitForFunction) and returns that value.
 */
export async function pollPage(page, fn, { arg, timeout = 10000, interval = 100, what = "condition" } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`${what} not reached within ${timeout} ms`);
    await sleep(interval);
  }
}

// A browser page logged in as `user` on `server` with the demo password the
// server was started with, on the tab `tab` (its header title waited for).
// Returns { browser, context, page }; dialogs are accepted.
export async function openAs(server, { user, password, tab, title, viewport = { width: 1600, height: 1000 } }) {
  const browser = await launchBrowser();
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  page.on("dialog", (dialog) => dialog.accept());
  await page.goto(`${server.origin}/tevaro-web/`);
  await page.getByPlaceholder("Ім'я...").fill(user);
  await page.getByPlaceholder("••••••••").fill(password);
  await page.getByRole("button", { name: "Увійти" }).click();
  await page.locator(`[data-tab="${tab}"]`).click();
  if (title) await page.locator("header h1").filter({ hasText: title }).waitFor({ timeout: 15000 });
  return { browser, context, page };
}
