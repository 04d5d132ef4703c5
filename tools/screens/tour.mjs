// Walks every workspace of every demo user on a fresh demo plant: takes
// screenshots in light and dark at 1280×720 and 1920×1080 into
// build/screens/, and runs axe-core on each screen, printing the
// violations by impact. A workspace with tabs of its own is walked tab by
// tab (the screens are named <tab>~<n>). The warehouse is opened with its
// access code. Not a test: a look at the whole UI at once.
//
//   node tools/screens/tour.mjs [--no-shots] [--only <tab>]
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { ROOT, launchBrowser, startServer } from "../../e2e/harness.mjs";

const require = createRequire(import.meta.url);
const AXE = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
const PASSWORD = "tour-password";
const WMS_CODE = "24680";
const USERS = ["admin", "manager", "technologist", "prepress", "finance", "head", "operator", "storekeeper"];
const SIZES = [
  { width: 1280, height: 720 },
  { width: 1920, height: 1080 },
];
const args = process.argv.slice(2);
const shots = !args.includes("--no-shots");
const only = args.includes("--only") ? args[args.indexOf("--only") + 1] : null;
const outDir = path.join(ROOT, "build/screens");
fs.mkdirSync(outDir, { recursive: true });

const settle = (page) => page.waitForTimeout(1200);

async function login(page, plant, user) {
  await page.goto(`${plant.origin}/tevaro-web/`);
  await page.getByPlaceholder("Ім'я...").fill(user);
  await page.getByPlaceholder("••••••••").fill(PASSWORD);
  const since = plant.mark();
  await page.getByRole("button", { name: "Увійти" }).click();
  if (user === "admin") {
    const [, code] = await plant.waitForLine(/2FA code for admin: (\d{6})/, { since });
    await page.getByPlaceholder("000000").fill(code);
    await page.getByRole("button", { name: "Підтвердити вхід" }).click();
  }
  await page.locator("[data-tab]").first().waitFor({ timeout: 15000 });
}

async function axe(page) {
  await page.evaluate(AXE);
  return page.evaluate(async () => {
    // eslint-disable-next-line no-undef
    const result = await axe.run(document, { resultTypes: ["violations"] });
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      help: v.help,
      nodes: v.nodes.length,
      sample: v.nodes.slice(0, 3).map((n) => n.target.join(" ")),
      // What a fix needs to know: the element, and for contrast the colours.
      detail: v.nodes.slice(0, 3).map((n) => {
        const data = n.any.concat(n.all, n.none).find((c) => c.data)?.data;
        const colours = data && data.fgColor ? ` ${data.fgColor} on ${data.bgColor} = ${data.contrastRatio}` : "";
        return n.html.slice(0, 160) + colours;
      }),
    }));
  });
}

// The tabs of the workspace's own first tab row (not the sidebar's).
async function innerTabs(page) {
  return page.locator("main [role=tablist]").first().locator("[role=tab]").all();
}

// One screen: its picture and its axe run, once each per name and theme.
async function look(page, name, dark, size, want) {
  await settle(page);
  if (want.shot) await page.screenshot({ path: path.join(outDir, `${name}-${dark ? "dark" : "light"}-${size.width}.png`) });
  if (want.axe) return axe(page);
  return null;
}

const plant = await startServer({ env: { TEVARO_DEMO_PASSWORD: PASSWORD, TEVARO_DEMO_WMS_CODE: WMS_CODE } });
const browser = await launchBrowser();
const seen = new Set();
const shot = new Set();
const report = [];
try {
  for (const user of USERS) {
    for (const dark of [false, true]) {
      for (const size of shots ? SIZES : SIZES.slice(0, 1)) {
        const context = await browser.newContext({ viewport: size, bypassCSP: true });
        await context.addInitScript((theme) => window.localStorage.setItem("tevaro_theme", theme), dark ? "dark" : "light");
        const page = await context.newPage();
        page.on("dialog", (d) => d.dismiss());
        await login(page, plant, user);
        const tabs = await page.locator("[data-tab]").evaluateAll((els) => els.map((e) => e.getAttribute("data-tab")));
        for (const tab of tabs) {
          if (only && tab !== only) continue;
          // One picture per workspace, theme and size, and axe once per
          // workspace and theme: the first user who has the tab.
          const name = `${tab}-${dark ? "dark" : "light"}-${size.width}`;
          const key = `${tab}-${dark}`;
          const wantShot = shots && !shot.has(name);
          const wantAxe = size === SIZES[0] && !seen.has(key);
          if (!wantShot && !wantAxe) continue;
          await page.locator(`[data-tab="${tab}"]`).click();
          await settle(page);
          if (tab === "wms") {
            await page.locator("#wms-code").fill(WMS_CODE);
            await page.getByRole("button", { name: "Увійти до складу" }).click();
          }
          const want = { shot: wantShot, axe: wantAxe };
          if (wantShot) shot.add(name);
          if (wantAxe) seen.add(key);
          const screens = [];
          const inner = await innerTabs(page);
          if (inner.length === 0) {
            screens.push({ screen: tab, violations: await look(page, tab, dark, size, want) });
          } else {
            for (let i = 0; i < inner.length; ++i) {
              await (await innerTabs(page))[i].click();
              const screen = `${tab}~${i + 1}`;
              screens.push({ screen, violations: await look(page, screen, dark, size, want) });
            }
          }
          if (wantAxe)
            for (const s of screens) report.push({ tab: s.screen, user, theme: dark ? "dark" : "light", violations: s.violations });
        }
        await context.close();
      }
    }
  }
} finally {
  await browser.close();
  await plant.stop();
}

const impacts = ["critical", "serious", "moderate", "minor"];
for (const r of report) {
  const counts = impacts.map((i) => `${i} ${r.violations.filter((v) => v.impact === i).length}`).join(", ");
  console.log(`${r.tab} (${r.user}, ${r.theme}): ${counts}`);
  for (const v of r.violations) console.log(`  [${v.impact}] ${v.id} ×${v.nodes}: ${v.help} — ${v.sample.join(" | ")}`);
}
fs.writeFileSync(path.join(outDir, "axe.json"), JSON.stringify(report, null, 2));
