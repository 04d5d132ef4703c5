#!/usr/bin/env node
// The plant's figures in one table (./tevaro bench): server load with wrk on
// plants of 2 000 and 10 000 clients, the web UI's timings in headless
// Chromium, the sizes of dist/, and the native render and cost-model
// benchmarks. The table is printed and written into bench/README.md.
//
// Needs a Release build in build/bench-native (./tevaro bench makes it) and
// wrk on PATH. Any bench/*.bench.mjs is run too, against the 10 000-record
// plant (TEVARO_BENCH_ORIGIN, TEVARO_BENCH_USER, TEVARO_BENCH_PASSWORD in its
// environment); each line of its stdout that is a JSON object
// {"name": ..., "value": ..., "unit": ...} becomes a row.
import { execFile, spawn, spawnSync } from "node:child_process";
import { promisify } from "node:util";
import fs from "node:fs";
import http from "node:http";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const BUILD = path.resolve(process.env.TEVARO_BENCH_BUILD || path.join(ROOT, "build", "bench-native"));
process.env.TEVARO_SERVER_BIN ||= path.join(BUILD, "server", "tevaro-server");
const { DIST, launchBrowser, startServer } = await import("../e2e/harness.mjs");

// A port free at the moment of asking, for the stand-in server, which cannot
// take port 0 and say which it got (our own servers do).
function freePort() {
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
const { orderBody, rng } = await import("./register.mjs");

const PASSWORD = "bench-password";
const USER = "manager";
const SIZES = [2000, 10000];
const WRK_SECONDS = Number(process.env.TEVARO_BENCH_SECONDS || 8);
const UI_RUNS = 7;
// TEVARO_BENCH_PARTS=server: the server's rows only, printed, not written.
const SERVER_ONLY = process.env.TEVARO_BENCH_PARTS === "server";
// TEVARO_BENCH_PARTS=web: the web UI's timings on a fresh 2 000-client plant
// and the sizes of dist/ only, printed, not written (after ./tevaro build:
// TEVARO_BENCH_BUILD=build/native).
const WEB_ONLY = process.env.TEVARO_BENCH_PARTS === "web";
// TEVARO_BENCH_DB=postgresql://...: the plants run on PostgreSQL, each on a
// database of its own made from that one (and dropped after) with psql.
const BENCH_DB = process.env.TEVARO_BENCH_DB || "";
const BACKEND = BENCH_DB ? "PostgreSQL" : "SQLite";

export const rows = [];
const row = (group, name, value, unit, note = "") => {
  rows.push({ group, name, value, unit, note });
  console.error(`  ${group} | ${name}: ${value} ${unit} ${note}`);
};

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const round = (value, digits = 1) => Number(value.toFixed(digits));

// ---------------------------------------------------------------- the plant

async function logIn(origin) {
  const answer = await fetch(`${origin}/api/Login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ Username: USER, Password: PASSWORD, ClientVersion: "Web-1.0.0" }),
  });
  if (!answer.ok) throw new Error(`login refused: ${answer.status} ${await answer.text()}`);
  const cookie = answer.headers.get("set-cookie");
  return cookie.split(";")[0];
}

const client = (i) => ({
  name: `ТОВ «Етикетка ${i}»`,
  clientCode: 100000 + i,
  contactPerson: `Олена Петренко ${i}`,
  phone: `+380 44 ${String(1000000 + i).slice(-7)}`,
  email: `office${i}@example.com`,
  address: `м. Київ, вул. Друкарська, ${i}`,
});

// Fills the plant up to `count` clients, 32 requests at a time.
async function seed(origin, cookie, count) {
  const have = (await (await fetch(`${origin}/api/Clients`, { headers: { Cookie: cookie } })).json()).length;
  let next = have;
  const worker = async () => {
    while (next < count) {
      const i = next++;
      const answer = await fetch(`${origin}/api/Clients`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Cookie: cookie },
        body: JSON.stringify(client(i)),
      });
      if (!answer.ok) throw new Error(`seeding refused: ${answer.status} ${await answer.text()}`);
    }
  };
  await Promise.all(Array.from({ length: 32 }, worker));
  const list = await (await fetch(`${origin}/api/Clients`, { headers: { Cookie: cookie } })).json();
  return list;
}

// Asynchronous on purpose: the plant's console goes through this process, and
// a blocked event loop would stop draining it and stall the server.
// `tolerate`: socket errors (timeouts of a server that cannot keep up) are
// reported with the figures instead of failing the run.
async function wrk(url, { cookie, connections, script, headers = [], tolerate = false }) {
  const threads = Math.min(4, connections);
  const args = [`-t${threads}`, `-c${connections}`, `-d${WRK_SECONDS}s`, "--latency", "-H", `Cookie: ${cookie}`];
  for (const header of headers) args.push("-H", header);
  if (script) args.push("-s", script);
  args.push(url);
  const { stdout: out } = await promisify(execFile)("wrk", args, { encoding: "utf8" });
  const rps = Number(out.match(/Requests\/sec:\s+([\d.]+)/)[1]);
  const toMs = (text) => {
    const m = text.match(/^([\d.]+)(us|ms|s|m)$/);
    if (!m) throw new Error(`wrk ${url}: unreadable latency "${text}"\n${out}`);
    return Number(m[1]) * { us: 0.001, ms: 1, s: 1000, m: 60000 }[m[2]];
  };
  // The distribution's lines, not the "67.50%" that ends a thread stats line.
  const p50 = toMs(out.match(/^\s+50%\s+(\S+)/m)[1]);
  const p99 = toMs(out.match(/^\s+99%\s+(\S+)/m)[1]);
  const errors = out.match(/Non-2xx or 3xx responses:\s+(\d+)/);
  if (errors) throw new Error(`wrk ${url}: ${errors[1]} refused answers\n${out}`);
  const socket = out.match(/Socket errors:.*/);
  if (socket && !tolerate) throw new Error(`wrk ${url}: ${socket[0]}\n${out}`);
  return { rps, p50, p99, socket: socket ? socket[0] : "" };
}

// Reads first, creates last: the creates grow the plant.
async function serverLoad(plant, cookie, count, work, between) {
  const list = await seed(plant.origin, cookie, count);
  const bytes = Buffer.byteLength(JSON.stringify(list));
  const one = list[Math.floor(list.length / 2)].id;
  const post = path.join(work, "create.lua");
  fs.writeFileSync(
    post,
    `wrk.method = "POST"\nwrk.headers["Content-Type"] = "application/json"\nwrk.body = ${JSON.stringify(JSON.stringify(client(0)))}\n`,
  );
  const group = `server (${BACKEND}), ${count} clients`;
  const packed = await fetch(`${plant.origin}/api/Clients`, { headers: { Cookie: cookie, "Accept-Encoding": "gzip" } });
  const packedBytes = Number(packed.headers.get("content-length") || 0);
  await packed.arrayBuffer();
  const cases = [
    ["GET whole list, 16 connections", `/api/Clients`, 16, null, `${Math.round(bytes / 1024)} KB`],
    ["GET whole list, gzip accepted, 16 connections", `/api/Clients`, 16, null, `${Math.round(packedBytes / 1024)} KB on the wire`, ["Accept-Encoding: gzip"]],
    ["GET one record, 64 connections", `/api/Clients/${one}`, 64, null, ""],
    ["POST create, 16 connections", `/api/Clients`, 16, post, ""],
  ];
  const ours = {};
  for (const [name, route, connections, script, note, headers] of cases) {
    if (script) await between();
    const r = await wrk(`${plant.origin}${route}`, { cookie, connections, script, headers });
    ours[name] = r.rps;
    row(group, `${name}: requests`, round(r.rps, 0), "req/s", note);
    row(group, `${name}: latency p50 / p99`, `${round(r.p50, 2)} / ${round(r.p99, 2)}`, "ms");
  }
  if (count === SIZES[0]) {
    // The stand-in keeps its records in memory, whatever our backend.
    if (!BENCH_DB) await standInLoad(list, work, one, post, ours);
  } else await ordersList(plant, cookie, list);
}

// ---------------------------------------------------------------- the stand-in server

// The server a front-end team would stand in for ours: json-server from npm,
// run with npx from a folder of its own (never part of the product), serving
// the same records, measured the same way in the same run.
const STAND_IN = "json-server@0.17.4";

async function standInLoad(list, work, one, post, ours) {
  const dir = path.join(work, "stand-in");
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, "db.json"), JSON.stringify({ clients: list }));
  const port = await freePort();
  const origin = `http://127.0.0.1:${port}`;
  const child = spawn("npx", ["--yes", STAND_IN, "--host", "127.0.0.1", "--port", String(port), "--quiet", "db.json"], {
    cwd: dir,
    stdio: ["ignore", "ignore", "pipe"],
    // Its own process group: npx runs the server as a child of its own.
    detached: true,
  });
  let failure = "";
  child.stderr.on("data", (chunk) => (failure += chunk));
  const group = `stand-in (${STAND_IN}), 2000 clients`;
  try {
    const deadline = Date.now() + 180000;
    for (;;) {
      if (child.exitCode !== null) throw new Error(`${STAND_IN} ended: ${failure}`);
      try {
        if ((await fetch(`${origin}/clients/${one}`)).ok) break;
      } catch {
        // not listening yet
      }
      if (Date.now() > deadline) throw new Error(`${STAND_IN} did not answer: ${failure}`);
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
    const bytes = Buffer.byteLength(await (await fetch(`${origin}/clients`)).text());
    const cases = [
      ["GET whole list, 16 connections", `/clients`, 16, null, `${Math.round(bytes / 1024)} KB (indented)`],
      ["GET one record, 64 connections", `/clients/${one}`, 64, null, ""],
      ["POST create, 16 connections", `/clients`, 16, post, ""],
    ];
    for (const [name, route, connections, script, note] of cases) {
      const r = await wrk(`${origin}${route}`, { cookie: "none=1", connections, script, tolerate: true });
      row(group, `${name}: requests`, round(r.rps, 0), "req/s", [note, r.socket].filter(Boolean).join("; "));
      row(group, `${name}: latency p50 / p99`, `${round(r.p50, 2)} / ${round(r.p99, 2)}`, "ms");
      if (ours[name]) row(group, `${name}: ours / stand-in`, round(ours[name] / r.rps, 1), "×", "same run");
    }
  } catch (e) {
    row(group, "not measured", "-", "", String(e.message).split("\n")[0]);
  } finally {
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch {
      // already gone
    }
  }
}

// ---------------------------------------------------------------- the orders list

// One GET on a connection of its own, its body read as it comes (not
// decoded): the server's answer and the transfer, as wrk measures them.
function rawGet(url, headers) {
  return new Promise((resolve, reject) => {
    const t0 = performance.now();
    http
      .get(url, { headers, agent: false }, (res) => {
        let bytes = 0;
        res.on("data", (chunk) => (bytes += chunk.length));
        res.on("end", () =>
          res.statusCode === 200 ? resolve({ ms: performance.now() - t0, bytes }) : reject(new Error(`GET ${url}: ${res.statusCode}`)),
        );
      })
      .on("error", reject);
  });
}

// 10 000 orders as the order launch writes them (bench/register.mjs), then
// the list's answer time: kept (nothing changed since the last answer) and
// just after a change (made again from the stored texts).
const ORDERS = 10000;

async function ordersList(plant, cookie, clients) {
  const origin = plant.origin;
  const send = async (method, route, body) => {
    const answer = await fetch(`${origin}${route}`, {
      method,
      headers: { Cookie: cookie, "Content-Type": "application/json", "Accept-Encoding": "identity" },
      body: body ? JSON.stringify(body) : undefined,
    });
    if (!answer.ok) throw new Error(`${method} ${route}: ${answer.status} ${await answer.text()}`);
    return answer;
  };
  const names = clients.map((c) => c.name);
  const random = rng(20261221);
  let next = 0;
  const worker = async () => {
    while (next < ORDERS) await send("POST", "/api/CalculatedOrders", orderBody(next++, names, random));
  };
  // Each create looks its client up by name among all of the plant's clients
  // (the order number carries the client's code).
  const plantClients = (await (await send("GET", "/api/Clients")).json()).length;
  const seeding = performance.now();
  await Promise.all(Array.from({ length: 12 }, worker));
  const seconds = (performance.now() - seeding) / 1000;
  const group = `server (${BACKEND}), ${ORDERS} orders`;
  row(group, "POST create order while seeding, 12 connections", round(ORDERS / seconds, 0), "orders/s", `${round(seconds, 0)} s for ${ORDERS}, ${plantClients} clients`);
  const bytes = (await (await send("GET", "/api/CalculatedOrders")).arrayBuffer()).byteLength;

  const r = await wrk(`${origin}/api/CalculatedOrders`, { cookie, connections: 1 });
  row(group, "GET the list, kept: latency p50 / p99", `${round(r.p50, 2)} / ${round(r.p99, 2)}`, "ms", `${round(bytes / 1e6)} MB, 1 connection`);
  const packed = await wrk(`${origin}/api/CalculatedOrders`, { cookie, connections: 1, headers: ["Accept-Encoding: gzip, br"] });
  row(group, "GET the list, kept, compression accepted: latency p50 / p99", `${round(packed.p50, 2)} / ${round(packed.p99, 2)}`, "ms", "br");

  for (const [name, accept] of [["after a change", "identity"], ["after a change, compression accepted", "gzip, br"]]) {
    const times = [];
    let wire = 0;
    for (let i = 0; i < 9; i++) {
      await send("POST", "/api/CalculatedOrders", orderBody(ORDERS + i, names, random));
      const answer = await rawGet(`${origin}/api/CalculatedOrders`, { Cookie: cookie, "Accept-Encoding": accept });
      times.push(answer.ms);
      wire = answer.bytes;
    }
    row(group, `GET the list, ${name}: median / p90`, `${round(median(times), 1)} / ${round(percentile(times, 90), 1)}`, "ms", `9 runs, ${round(wire / 1e6)} MB on the wire`);
  }
}

// ---------------------------------------------------------------- the database

// `location` with its database name replaced by `name`.
export function withDatabase(location, name) {
  const m = location.match(/^([a-z]+:\/\/[^/?]*)(\/[^?]*)?(\?.*)?$/);
  if (!m) throw new Error(`not a PostgreSQL location: ${location}`);
  return `${m[1]}/${name}${m[3] ?? ""}`;
}

// The --db a fresh plant runs on: a new file (the harness's own) or a new
// PostgreSQL database, with what removes it.
let databases = 0;
function freshDatabase() {
  if (!BENCH_DB) return { args: [], drop: () => {} };
  const name = `bench_${process.pid}_${++databases}`;
  const psql = (sql) => {
    const out = spawnSync("psql", [BENCH_DB, "-X", "-q", "-v", "ON_ERROR_STOP=1", "-c", sql], { encoding: "utf8" });
    if (out.status !== 0) throw new Error(`psql ${sql}: ${out.stderr || out.error}`);
  };
  // The name is made here of letters and digits only.
  psql(`CREATE DATABASE ${name}`);
  return { args: ["--db", withDatabase(BENCH_DB, name)], drop: () => psql(`DROP DATABASE IF EXISTS ${name} WITH (FORCE)`) };
}

// ---------------------------------------------------------------- the web UI

// Records, in the page's own clock, when an element first shows and the
// frame after it has been painted.
const PAINT_PROBE = `(() => {
  window.__painted = {};
  const watch = { login: "#login-user", dashboard: '[data-part="avatar"]' };
  new MutationObserver(() => {
    for (const [name, selector] of Object.entries(watch)) {
      if (window.__painted[name] || !document.querySelector(selector)) continue;
      window.__painted[name] = -1;
      requestAnimationFrame(() => setTimeout(() => { window.__painted[name] = performance.now(); }, 0));
    }
  }).observe(document, { childList: true, subtree: true });
})();`;

export async function uiTimings(origin) {
  const browser = await launchBrowser();
  const loads = [];
  const logins = [];
  let idle = null;
  try {
    for (let run = 0; run < UI_RUNS; run++) {
      // A fresh context: nothing cached, nothing stored.
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
      await context.addInitScript(PAINT_PROBE);
      const page = await context.newPage();
      await page.goto(`${origin}/tevaro-web/`);
      await page.waitForFunction(() => window.__painted.login > 0, null, { timeout: 15000 });
      loads.push(await page.evaluate(() => window.__painted.login));

      await page.fill("#login-user", USER);
      await page.fill("#login-password", PASSWORD);
      const start = await page.evaluate(() => {
        const t = performance.now();
        document.getElementById("login-user").form.requestSubmit();
        return t;
      });
      await page.waitForFunction(() => window.__painted.dashboard > 0, null, { timeout: 15000 });
      logins.push((await page.evaluate(() => window.__painted.dashboard)) - start);

      if (run === UI_RUNS - 1) {
        // What the logged-in frame costs while nobody touches it (clock, polls).
        const cdp = await context.newCDPSession(page);
        await cdp.send("Performance.enable");
        const metric = async () =>
          (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
        const before = await metric();
        const seconds = 10;
        await page.waitForTimeout(seconds * 1000);
        idle = ((await metric()) - before) / seconds * 100;
      }
      await context.close();
    }
  } finally {
    await browser.close();
  }
  const group = "web UI, headless Chromium";
  row(group, "cold load to the login form: median / p90", `${round(median(loads), 0)} / ${round(percentile(loads, 90), 0)}`, "ms", `${UI_RUNS} runs`);
  row(group, "login to a painted dashboard: median / p90", `${round(median(logins), 0)} / ${round(percentile(logins, 90), 0)}`, "ms", `${UI_RUNS} runs`);
  row(group, "idle main-thread time, logged in", round(idle, 2), "% of a core", "10 s");
}

// ---------------------------------------------------------------- sizes

function distSizes() {
  const files = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else files.push(full);
    }
  };
  walk(DIST);
  const measure = (list) => {
    let raw = 0, gzip = 0, brotli = 0;
    for (const file of list) {
      const bytes = fs.readFileSync(file);
      raw += bytes.length;
      gzip += zlib.gzipSync(bytes, { level: 9 }).length;
      brotli += zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    }
    return `${round(raw / 1024)} / ${round(gzip / 1024)} / ${round(brotli / 1024)}`;
  };
  const code = files.filter((f) => /assets\/index-.*\.(js|wasm)$/.test(f));
  const group = "dist/ (raw / gzip / brotli)";
  row(group, "web UI code (script + .wasm)", measure(code), "KB", code.map((f) => path.basename(f)).join(", "));
  row(group, "everything", measure(files), "KB", `${files.length} files`);
}

// ---------------------------------------------------------------- native benchmarks

function nativeBenchmarks() {
  const programs = [
    ["native render", path.join(BUILD, "bench", "tevaro_bench_render")],
    ["native cost model", path.join(BUILD, "tools", "quote", "tevaro_bench_costing")],
  ];
  for (const [group, program] of programs) {
    if (!fs.existsSync(program)) {
      row(group, "not built", "-", "", program);
      continue;
    }
    const out = spawnSync(program, ["--benchmark_format=json", "--benchmark_min_time=0.5"], { encoding: "utf8" });
    if (out.status !== 0) throw new Error(`${program} failed:\n${out.stderr}`);
    for (const b of JSON.parse(out.stdout).benchmarks) row(group, b.name, round(b.real_time, 3), b.time_unit);
  }
}

// ---------------------------------------------------------------- other benchmark scripts

async function benchScripts(origin) {
  const scripts = fs.readdirSync(path.join(ROOT, "bench")).filter((f) => f.endsWith(".bench.mjs")).sort();
  for (const script of scripts) {
    // Asynchronous, like wrk: the plant's console must keep draining.
    const out = await promisify(execFile)(process.execPath, [path.join(ROOT, "bench", script)], {
      encoding: "utf8",
      maxBuffer: 64 * 1024 * 1024,
      env: { ...process.env, TEVARO_BENCH_ORIGIN: origin, TEVARO_BENCH_USER: USER, TEVARO_BENCH_PASSWORD: PASSWORD },
    });
    for (const line of out.stdout.split("\n")) {
      try {
        const r = JSON.parse(line);
        if (r && r.name !== undefined) row(script, r.name, r.value, r.unit || "", r.note || "");
      } catch {
        // not a figure
      }
    }
  }
}

// ---------------------------------------------------------------- the table

function table() {
  const lines = ["| group | figure | value | unit | note |", "|---|---|---|---|---|"];
  for (const r of rows) lines.push(`| ${r.group} | ${r.name} | ${r.value} | ${r.unit} | ${r.note} |`);
  return lines.join("\n");
}

function writeReadme(text) {
  const file = path.join(ROOT, "bench", "README.md");
  const begin = "<!-- latest run: written by ./tevaro bench -->";
  const end = "<!-- end of the latest run -->";
  const cpu = os.cpus();
  const section = `${begin}\n## Latest run: ${new Date().toISOString().slice(0, 16).replace("T", " ")} UTC\n\n` +
    `Machine: ${cpu.length} × ${cpu[0]?.model ?? "CPU"}, load average at the start ${os.loadavg()[0].toFixed(1)}.\n\n${text}\n${end}`;
  let readme = fs.existsSync(file) ? fs.readFileSync(file, "utf8") : "# Benchmarks\n";
  readme = readme.includes(begin)
    ? readme.slice(0, readme.indexOf(begin)) + section + readme.slice(readme.indexOf(end) + end.length)
    : `${readme.trimEnd()}\n\n${section}\n`;
  fs.writeFileSync(file, readme);
}

async function webOnly() {
  const plant = await startServer({ env: { TEVARO_DEMO_PASSWORD: PASSWORD } });
  try {
    await seed(plant.origin, await logIn(plant.origin), SIZES[0]);
    await uiTimings(plant.origin);
  } finally {
    await plant.stop();
  }
  distSizes();
  console.log(table());
}

async function main() {
  if (WEB_ONLY) return webOnly();
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "tevaro-bench-"));
  try {
    // Each size on a plant of its own, started fresh.
    for (const count of SIZES) {
      const database = freshDatabase();
      try {
        const plant = await startServer({ env: { TEVARO_DEMO_PASSWORD: PASSWORD }, args: database.args });
        try {
          const cookie = await logIn(plant.origin);
          await serverLoad(plant, cookie, count, work, async () => {
            if (SERVER_ONLY) return;
            if (count === SIZES[0]) await uiTimings(plant.origin);
            else await benchScripts(plant.origin);
          });
        } finally {
          await plant.stop();
        }
      } finally {
        database.drop();
      }
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
  if (!SERVER_ONLY) {
    distSizes();
    nativeBenchmarks();
  }
  const text = table();
  console.log(text);
  // A partial table, or one of the other backend, never replaces the full
  // one in the README.
  if (!SERVER_ONLY && !BENCH_DB) writeReadme(text);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) await main();
