#!/usr/bin/env node
// Crash durability drill: for N rounds, start the plant server, write from 32
// concurrent clients, kill it with SIGKILL at a random moment, start it again
// and check that every acknowledged write is there and that the database
// passes `PRAGMA integrity_check`.
//
// Usage: node tools/drills/crash.mjs [ROUNDS] (default 40); needs a built
// build/native/server/tevaro-server and the sqlite3 command.
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const SERVER = process.env.TEVARO_SERVER_BIN || path.join(root, "build/native/server/tevaro-server");
const ROUNDS = Number(process.argv[2] || 40);
const WRITERS = 32;
const PASSWORD = "drill-password-1";

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

async function start(db, port) {
  const child = spawn(SERVER, ["--listen", `127.0.0.1:${port}`, "--db", db, "--web", root, "--demo"], {
    env: { ...process.env, TEVARO_DEMO_PASSWORD: PASSWORD },
    stdio: ["ignore", "pipe", "pipe"],
  });
  child.stdout.resume();
  child.stderr.resume();
  // Taken at once: a server that is already gone when someone waits for it
  // would otherwise leave the wait pending and the drill would end silently.
  child.exited = new Promise((r) => child.once("exit", r));
  for (let i = 0; i < 200; i++) {
    try {
      const r = await fetch(`http://127.0.0.1:${port}/api/Login`);
      if (r.ok) return child;
    } catch {}
    await new Promise((r) => setTimeout(r, 50));
  }
  child.kill("SIGKILL");
  throw new Error("the server did not start");
}

async function login(port) {
  const r = await fetch(`http://127.0.0.1:${port}/api/Login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ Username: "manager", Password: PASSWORD }),
  });
  if (!r.ok) throw new Error(`login: ${r.status} ${await r.text()}`);
  return r.headers.get("set-cookie").split(";")[0];
}

async function writer(port, cookie, round, n, acknowledged, stop) {
  for (let i = 0; !stop.now; i++) {
    const name = `drill-${round}-${n}-${i}`;
    try {
      const r = await fetch(`http://127.0.0.1:${port}/api/Clients`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Cookie: cookie },
        body: JSON.stringify({ name }),
      });
      if (r.ok) acknowledged.push(name);
      else if (r.status !== 503) throw new Error(`write: ${r.status}`);
    } catch (e) {
      if (!stop.now && !String(e.cause || e).match(/ECONNRESET|ECONNREFUSED|other side closed|fetch failed/)) throw e;
      return;
    }
  }
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tevaro-crash-"));
  const db = path.join(dir, "plant.db");
  let total = 0;
  let lost = 0;
  for (let round = 1; round <= ROUNDS; round++) {
    const port = await freePort();
    const server = await start(db, port);
    const cookie = await login(port);
    const acknowledged = [];
    const stop = { now: false };
    const writers = Array.from({ length: WRITERS }, (_, n) => writer(port, cookie, round, n, acknowledged, stop));
    await new Promise((r) => setTimeout(r, 200 + Math.random() * 1300));
    const seen = acknowledged.length;
    stop.now = true;
    server.kill("SIGKILL");
    await Promise.allSettled(writers);
    await server.exited;

    const again = await start(db, port);
    const list = await (await fetch(`http://127.0.0.1:${port}/api/Clients`, { headers: { Cookie: await login(port) } })).json();
    again.kill("SIGTERM");
    await again.exited;
    const stored = new Set(list.map((c) => c.name));
    const missing = acknowledged.filter((name) => !stored.has(name));
    const check = spawnSync("sqlite3", [db, "PRAGMA integrity_check;"], { encoding: "utf8" });
    const integrity = check.stdout.trim();
    total += acknowledged.length;
    lost += missing.length;
    console.log(`round ${round}: ${seen} acknowledged before the kill, ${acknowledged.length} in all, ${missing.length} missing, integrity ${integrity}`);
    if (missing.length || integrity !== "ok") {
      console.error(`drill failed in round ${round}: ${missing.slice(0, 5).join(", ")}`);
      process.exit(1);
    }
  }
  fs.rmSync(dir, { recursive: true, force: true });
  console.log(`${ROUNDS} rounds, ${total} acknowledged writes, ${lost} lost, integrity ok`);
}

// A wait that can never end lets the event loop empty; say so instead of
// leaving with success.
process.on("beforeExit", () => {
  if (!finished) {
    console.error("drill ended before its last round");
    process.exitCode = 1;
  }
});
let finished = false;
main().then(() => { finished = true; }).catch((e) => {
  console.error(e);
  process.exit(1);
});
