#!/usr/bin/env node
// Load and slow-client drill: wrk at 64 and 256 connections on a logged-in
// list while 1 000 idle sockets and 500 slow-header clients are held, with a
// probe asking the server every 100 ms. Passes when p99 stays under 100 ms
// and no probe fails.
//
// Usage: node tools/drills/load.mjs [SECONDS per wrk run] (default 15);
// needs a built build/native/server/tevaro-server and wrk.
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const SERVER = process.env.TEVARO_SERVER_BIN || path.join(root, "build/native/server/tevaro-server");
const SECONDS = Number(process.argv[2] || 15);
const PASSWORD = "drill-password-1";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tevaro-load-"));
  const port = 20000 + Math.floor(Math.random() * 20000);
  const base = `http://127.0.0.1:${port}`;
  // Every drill client comes from 127.0.0.1: the per-address cap is lifted so
  // only the total cap and the eviction of silent clients are at work.
  const server = spawn(
    SERVER,
    ["--listen", `127.0.0.1:${port}`, "--db", path.join(dir, "plant.db"), "--web", path.join(root, "dist"), "--demo",
     "--max-connections-per-address", "100000"],
    { env: { ...process.env, TEVARO_DEMO_PASSWORD: PASSWORD, TEVARO_LOG_REQUESTS: "0" }, stdio: ["ignore", "ignore", "inherit"] },
  );
  for (let i = 0; i < 200; i++) {
    try {
      if ((await fetch(`${base}/api/Login`)).ok) break;
    } catch {}
    await sleep(50);
  }
  const login = await fetch(`${base}/api/Login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ Username: "manager", Password: PASSWORD }),
  });
  const cookie = login.headers.get("set-cookie").split(";")[0];

  const held = [];
  const open = (onConnect) =>
    new Promise((resolve) => {
      const s = net.connect(port, "127.0.0.1", () => {
        onConnect(s);
        resolve();
      });
      s.on("error", () => {});
      held.push(s);
    });
  for (let i = 0; i < 1000; i++) await open(() => {});
  const slow = [];
  for (let i = 0; i < 500; i++) {
    await open((s) => {
      s.write("GET /api/Login HTTP/1.1\r\nHost: x\r\n");
      slow.push(setInterval(() => s.write("X-a: b\r\n"), 5000));
    });
  }
  let probes = 0;
  let failed = 0;
  let probing = true;
  const probe = (async () => {
    while (probing) {
      probes++;
      try {
        const r = await fetch(`${base}/api/Clients`, { headers: { Cookie: cookie }, signal: AbortSignal.timeout(2000) });
        if (!r.ok) failed++;
        await r.arrayBuffer();
      } catch {
        failed++;
      }
      await sleep(100);
    }
  })();

  let ok = true;
  for (const connections of [64, 256]) {
    // Asynchronously: the probe runs in this process and must keep asking
    // while wrk loads the server.
    const run = await new Promise((resolve) => {
      const child = spawn(
        "wrk",
        ["-t4", `-c${connections}`, `-d${SECONDS}s`, "--latency", "-H", `Cookie: ${cookie}`, `${base}/api/Clients`],
        { stdio: ["ignore", "pipe", "inherit"] },
      );
      let stdout = "";
      child.stdout.on("data", (d) => (stdout += d));
      child.on("close", () => resolve({ stdout }));
    });
    const p99 = run.stdout.match(/99%\s+([\d.]+)(us|ms|s)/);
    const rate = run.stdout.match(/Requests\/sec:\s+([\d.]+)/);
    const errors = run.stdout.match(/Non-2xx or 3xx responses: (\d+)|Socket errors: .*/g) || [];
    const ms = p99 ? Number(p99[1]) * { us: 0.001, ms: 1, s: 1000 }[p99[2]] : Infinity;
    console.log(`wrk ${connections} connections: ${rate ? rate[1] : "?"} requests/s, p99 ${ms.toFixed(2)} ms ${errors.join("; ")}`);
    if (!(ms < 100) || errors.length) ok = false;
  }
  probing = false;
  await probe;
  const alive = held.filter((s) => !s.destroyed).length;
  console.log(`probes: ${probes}, failed: ${failed}; held sockets still open: ${alive} of ${held.length}`);
  slow.forEach(clearInterval);
  held.forEach((s) => s.destroy());
  server.kill("SIGTERM");
  fs.rmSync(dir, { recursive: true, force: true });
  if (failed) ok = false;
  console.log(ok ? "load drill passed" : "load drill FAILED");
  process.exit(ok ? 0 : 1);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
