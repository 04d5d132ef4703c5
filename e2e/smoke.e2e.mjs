// The page shell as a browser sees it from the real plant server.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, it } from "node:test";
import { DIST, notBuilt, pollPage, usePlant } from "./harness.mjs";

// Records the root's class at the moment the parser reaches <body>: after the
// inline theme step in <head>, before any interface code can run.
function recordClassAtBody() {
  new MutationObserver((_, observer) => {
    if (document.body) {
      window.__classAtBody = document.documentElement.className;
      observer.disconnect();
    }
  }).observe(document, { childList: true, subtree: true });
}

describe("page shell", { skip: notBuilt("server") }, () => {
  const plant = usePlant();
  const shellUrl = () => `${plant.server.origin}/tevaro-web/`;

  it("loads from /tevaro-web/ and mounts the interface into #root", { skip: notBuilt("web UI") }, async () => {
    const context = await plant.browser.newContext();
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    const answer = await page.goto(shellUrl());
    assert.equal(answer.status(), 200);
    assert.equal(await page.title(), "Tevaro ERP — Керування Виробництвом");
    await page.waitForFunction(() => document.getElementById("root")?.childElementCount > 0, null, { timeout: 15000 });
    assert.deepEqual(errors, [], "the page raised errors while starting");
    await context.close();
  });

  it("runs under the server's content security policy without a violation", { skip: notBuilt("web UI") }, async () => {
    const context = await plant.browser.newContext();
    // Violations are reported as events on the document; record them from the start.
    await context.addInitScript(() => {
      window.__cspViolations = [];
      document.addEventListener("securitypolicyviolation", (e) =>
        window.__cspViolations.push(`${e.violatedDirective} ${e.blockedURI}`),
      );
    });
    const page = await context.newPage();
    const console = [];
    page.on("console", (m) => {
      if (/Content Security Policy/i.test(m.text())) console.push(m.text());
    });
    const answer = await page.goto(shellUrl());
    const policy = answer.headers()["content-security-policy"] ?? "";
    assert.match(policy, /frame-ancestors 'none'/, "the shell carries the policy");
    await page.waitForFunction(() => document.getElementById("root")?.childElementCount > 0, null, { timeout: 15000 });
    await page.getByPlaceholder("Ім'я...").waitFor({ timeout: 15000 });
    assert.deepEqual(await page.evaluate(() => window.__cspViolations), [], "violations reported by the page");
    assert.deepEqual(console, [], "violations reported on the console");
    await context.close();
  });

  const themeCases = [
    { name: "nothing stored starts dark", stored: null, dark: true },
    { name: "a stored light theme paints light", stored: "light", dark: false },
    { name: "a stored dark theme paints dark", stored: "dark", dark: true },
  ];
  for (const { name, stored, dark } of themeCases) {
    it(`first paint: ${name}`, async () => {
      const context = await plant.browser.newContext();
      await context.addInitScript((theme) => {
        if (theme !== null) window.localStorage.setItem("tevaro_theme", theme);
      }, stored);
      await context.addInitScript(recordClassAtBody);
      const page = await context.newPage();
      await page.goto(shellUrl(), { waitUntil: "domcontentloaded" });
      const cls = await page.evaluate(() => window.__classAtBody);
      assert.equal(typeof cls, "string", "the class was not recorded at <body>");
      assert.equal(cls.split(/\s+/).includes("dark"), dark, `class at first paint: "${cls}"`);
      await context.close();
    });
  }

  it("answers the manifest at /tevaro-web/manifest.json", async () => {
    const answer = await fetch(`${plant.server.origin}/tevaro-web/manifest.json`);
    assert.equal(answer.status, 200);
    assert.deepEqual(await answer.json(), {
      name: "Tevaro ERP",
      short_name: "Tevaro",
      description: "Tevaro ERP — Керування Виробництвом",
      start_url: "/tevaro-web/",
      display: "standalone",
      background_color: "#020617",
      theme_color: "#2563eb",
      orientation: "any",
      icons: [
        { src: "/tevaro-web/icon-192.png", sizes: "192x192", type: "image/png", purpose: "any maskable" },
        { src: "/tevaro-web/icon-512.png", sizes: "512x512", type: "image/png", purpose: "any maskable" },
      ],
    });
  });

  it("serves every file the shell links", async () => {
    const html = fs.readFileSync(path.join(DIST, "index.html"), "utf8");
    const linked = [...html.matchAll(/(?:href|src)="(\/tevaro-web\/[^"]+)"/g)].map((m) => m[1]);
    const core = html.match(/__TEVARO_CORE_MODULE__ = "([^"]+)"/);
    assert.ok(core, "the shell does not name the core module");
    linked.push(core[1]);
    for (const url of linked) {
      const answer = await fetch(`${plant.server.origin}${url}`);
      assert.equal(answer.status, 200, url);
      const local = path.join(DIST, url.slice("/tevaro-web/".length));
      assert.ok(Buffer.from(await answer.arrayBuffer()).equals(fs.readFileSync(local)), `${url} differs from dist/`);
    }
  });

  // Caches belong to the origin: a first visit to another file of the same
  // origin plants one that the shell's policy must clear.
  async function plantCache(page) {
    await page.goto(`${plant.server.origin}/tevaro-web/manifest.json`);
    await page.evaluate(async () => (await caches.open("tevaro-old")).put("/tevaro-web/x", new Response("old")));
  }

  function countShellLoads() {
    if (window.location.pathname !== "/tevaro-web/") return;
    const loads = Number(window.sessionStorage.getItem("shell_loads") || 0) + 1;
    window.sessionStorage.setItem("shell_loads", String(loads));
  }

  it("in a browser, the worker removes itself and every cache, and does not reload the page", async () => {
    const context = await plant.browser.newContext();
    await context.addInitScript(countShellLoads);
    const page = await context.newPage();
    await plantCache(page);
    const started = context.waitForEvent("serviceworker", { timeout: 10000 });
    await page.goto(shellUrl());
    const worker = await started;
    assert.equal(new URL(worker.url()).pathname, "/tevaro-web/sw.js");
    await pollPage(
      page,
      async () => (await navigator.serviceWorker.getRegistrations()).length === 0 && (await caches.keys()).length === 0,
      { what: "no worker and no cache left" },
    );
    // A reload after the worker's activation would count a second load.
    await page.waitForTimeout(1500);
    assert.equal(await page.evaluate(() => window.sessionStorage.getItem("shell_loads")), "1");
    await context.close();
  });

  it("inside the desktop host, registers no worker, deletes every cache and forwards commands", async () => {
    const context = await plant.browser.newContext();
    await context.addInitScript(() => {
      window.__TEVARO_HOST__ = {
        serverOrigin: window.location.origin,
        invoke: (command, args) =>
          command === "open_pdf_from_bytes" ? Promise.resolve({ command, args }) : Promise.reject(`unknown command ${command}`),
      };
    });
    const page = await context.newPage();
    await plantCache(page);
    await page.goto(shellUrl());
    await pollPage(page, async () => (await caches.keys()).length === 0, { what: "every cache deleted" });
    // Give a wrongly registered worker the time to show up.
    await page.waitForTimeout(1000);
    assert.equal(await page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), 0);
    assert.deepEqual(context.serviceWorkers(), []);

    const answers = await page.evaluate(async () => {
      const core = await import(window.__TEVARO_CORE_MODULE__);
      const ok = await core.invoke("open_pdf_from_bytes", { bytes: [37, 80], fileName: "x.pdf" });
      const refused = await core.invoke("other", {}).then(
        () => "resolved",
        (error) => String(error),
      );
      return { ok, refused };
    });
    assert.deepEqual(answers, {
      ok: { command: "open_pdf_from_bytes", args: { bytes: [37, 80], fileName: "x.pdf" } },
      refused: "unknown command other",
    });
    await context.close();
  });

  it("outside the desktop host, the core module refuses commands", async () => {
    const context = await plant.browser.newContext();
    const page = await context.newPage();
    await page.goto(shellUrl(), { waitUntil: "domcontentloaded" });
    const outcome = await page.evaluate(async () => {
      const core = await import(window.__TEVARO_CORE_MODULE__);
      return core.invoke("open_pdf_from_bytes", { bytes: [], fileName: "x.pdf" }).then(
        () => "resolved",
        (error) => String(error),
      );
    });
    assert.notEqual(outcome, "resolved");
    await context.close();
  });
});
