// End-to-end harness: the real plant server on a free loopback port with a
// fresh database, and Debian's Chromium driven through playwright-core.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before } from "node:test";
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
  // Seeding the demo plant hashes its users' passwords: slow on a loaded machine.
  const { demo = true, web = DIST, args = [], env = {}, readyTimeout = 60000 } = options;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tevaro-e2e-"));
  const dbPath = path.join(dir, "tevaro.db");
  // Port 0: the server takes a free port itself and prints it. A port probed
  // here and handed over could be taken by another test's server meanwhile.
  const argv = ["--listen", "127.0.0.1:0", "--db", dbPath, "--web", web, ...(demo ? ["--demo"] : []), ...args];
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

  let port;
  try {
    [, port] = await waitForLine(/listening on https?:\/\/127\.0\.0\.1:(\d+)\//, { timeout: readyTimeout });
  } catch (e) {
    await stop();
    throw new Error(`tevaro-server did not start: ${e.message}`);
  }
  port = Number(port);
  const origin = `http://127.0.0.1:${port}`;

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

/**
 * Reads `read()` until `accept(value)` holds and returns that value; a screen
 * that an answer or a dismissed alert redraws shows the new state only on a
 * later frame. Fails after `timeout` ms with the last value read.
 */
export async function eventually(read, accept, { timeout = 10000, interval = 50, what = "value" } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await read();
    if (accept(value)) return value;
    if (Date.now() > deadline) throw new Error(`${what}: ${JSON.stringify(value)} not as expected within ${timeout} ms`);
    await sleep(interval);
  }
}

// `want` as a test: a RegExp, a function of the value, or a value to equal.
const matcher = (want) => {
  if (want instanceof RegExp) return (v) => want.test(v);
  if (typeof want === "function") return want;
  return (v) => v === want;
};

// The value of the field `locator` once it matches `want`.
export const valueMatching = (locator, want, options) =>
  eventually(() => locator.inputValue(), matcher(want), { what: `value (want ${want})`, ...options });

// The text of `locator` once it matches `want`.
export const textMatching = (locator, want, options) =>
  eventually(() => locator.textContent(), matcher(want), { what: `text (want ${want})`, ...options });

// Resolves once the page has drawn the frame after the one that was due:
// what the last input or click invalidated is on screen then (the interface
// redraws on the next animation frame).
export const nextFrame = (page) =>
  page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

// The number of elements `locator` finds once it is `want`.
export const countOf = (locator, want, options) =>
  eventually(() => locator.count(), (n) => n === want, { what: `count (want ${want})`, ...options });

// Logs `user` in through the login form of `page` (already on the login
// screen or about to show it) and waits for the frame around the workspace.
export async function logIn(page, { user, password, timeout = 15000 }) {
  await page.getByPlaceholder("Ім'я...").fill(user, { timeout });
  await page.getByPlaceholder("••••••••").fill(password);
  await page.getByRole("button", { name: "Увійти" }).click();
  await page.locator('[data-part="avatar"]').waitFor({ timeout });
}

// Opens the sidebar tab `tab` (its data-tab); with `title`, waits for the
// header to show it (workspaces set their own titles, so it is not derived).
export async function openTab(page, tab, title, { timeout = 15000 } = {}) {
  await page.locator(`[data-tab="${tab}"]`).click({ timeout });
  if (title) await page.locator("header h1").filter({ hasText: title }).waitFor({ timeout });
}

// Logs out through the header and waits for the login form.
export async function logOut(page) {
  await page.getByTitle("Вийти з системи").click();
  await page.getByPlaceholder("Ім'я...").waitFor();
}

/**
 * A fresh browser context on `browser` (one is launched, and closed with the
 * session, when none is given), logged in as `user` and on the tab `tab`
 * (header `title` waited for when given).
 * Alerts and confirms are accepted and their texts pushed to `messages`;
 * prompts take the next of `answers`, else `prompt` (a text), else their
 * default. Pass your own `messages` / `answers` arrays to share them across
 * sessions; `setup(page)` runs before the page loads (for more listeners).
 * Returns { browser, context, page, messages, answers, message(match, { since }),
 * mark(), api(method, url, data, headers), close() }.
 */
export async function openAs(server, options) {
  const {
    user,
    password,
    tab,
    title,
    viewport = { width: 1600, height: 1000 },
    contextOptions = {},
    messages = [],
    answers = [],
    prompt,
    setup,
  } = options;
  const owned = !options.browser;
  const browser = options.browser ?? (await launchBrowser());
  const context = await browser.newContext({ viewport, ...contextOptions });
  const page = await context.newPage();
  const waiters = new Set();
  page.on("dialog", async (dialog) => {
    messages.push(dialog.message());
    for (const check of waiters) check();
    if (dialog.type() === "prompt") await dialog.accept(answers.shift() ?? prompt ?? dialog.defaultValue());
    else await dialog.accept();
  });

  // The last message matching `match` (a RegExp, or a text to equal) among
  // those from index `since` on, waited for up to `timeout` ms.
  const message = (match, { since = 0, timeout = 10000 } = {}) =>
    new Promise((resolve, reject) => {
      let timer;
      const check = () => {
        const found = messages.slice(since).filter((m) => (typeof match === "string" ? m === match : match.test(m)));
        if (!found.length) return;
        waiters.delete(check);
        clearTimeout(timer);
        resolve(found.at(-1));
      };
      timer = setTimeout(() => {
        waiters.delete(check);
        reject(new Error(`no message matched ${match} within ${timeout} ms; seen: ${JSON.stringify(messages)}`));
      }, timeout);
      waiters.add(check);
      check();
    });

  // Where the next message will land: `message(match, { since: mark() })`
  // taken before an action waits for that action's message, not an earlier
  // one of the same text.
  const mark = () => messages.length;

  // A request of this user's session: asserts a 2xx answer, gives its JSON (null when empty).
  const api = async (method, url, data, headers = {}) => {
    const res = await page.request.fetch(`${server.origin}${url}`, { method, data, headers });
    const text = await res.text();
    assert.ok(res.ok(), `${method} ${url}: ${res.status()} ${text}`);
    return text ? JSON.parse(text) : null;
  };

  let closed = false;
  const close = async () => {
    if (closed) return;
    closed = true;
    await context.close();
    if (owned) await browser.close();
  };

  if (setup) await setup(page);
  await page.goto(`${server.origin}/tevaro-web/`);
  await logIn(page, { user, password });
  if (tab) await openTab(page, tab, title);
  return { browser, context, page, messages, answers, message, mark, api, close };
}

/**
 * Inside a describe: a fresh demo plant and a browser for the suite. The
 * server starts with `server` (startServer's options) and `password` as the
 * demo users' password; with a `user`, a first session is opened with the
 * other options (those of openAs). `open(options)` opens more sessions on the
 * same browser with the same password; every one is closed after the suite.
 * The fields fill in when the suite's `before` runs:
 * { server, browser, session, page, open(options) }.
 */
export function usePlant({ password, server: serverOptions = {}, ...first } = {}) {
  const sessions = [];
  const plant = { server: null, browser: null, session: null, page: null, open };
  async function open(options) {
    const session = await openAs(plant.server, { browser: plant.browser, password, ...options });
    sessions.push(session);
    return session;
  }
  before(async () => {
    const env = { ...(password ? { TEVARO_DEMO_PASSWORD: password } : {}), ...serverOptions.env };
    plant.server = await startServer({ ...serverOptions, env });
    plant.browser = await launchBrowser();
    if (first.user) {
      plant.session = await open(first);
      plant.page = plant.session.page;
    }
  });
  after(async () => {
    for (const session of sessions) await session.close();
    await plant.browser?.close();
    await plant.server?.stop();
  });
  return plant;
}
