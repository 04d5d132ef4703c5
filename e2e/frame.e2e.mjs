// The application frame against the real plant server: login with the second
// factor, the stored session across a reload, the header's rates, clock and
// history, both themes, logout.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { logIn, logOut, notBuilt, openTab, usePlant } from "./harness.mjs";

const PASSWORD = "frame-e2e-password";

describe("application frame", { skip: notBuilt("server", "web UI") }, () => {
  const plant = usePlant({ password: PASSWORD });

  it("logs in with the second factor, survives a reload, shows rates and history, logs out", async () => {
    const context = await plant.browser.newContext({ viewport: { width: 1600, height: 900 } });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(`${plant.server.origin}/tevaro-web/`);

    await page.getByText("Вхід в систему").waitFor({ timeout: 15000 });
    await page.getByPlaceholder("Ім'я...").fill("admin");
    await page.getByPlaceholder("••••••••").fill(PASSWORD);
    const since = plant.server.mark();
    await page.getByRole("button", { name: "Увійти" }).click();

    await page.getByText("Підтвердження 2FA").waitFor();
    const [, code] = await plant.server.waitForLine(/2FA code for admin: (\d{6})/, { since });
    await page.getByPlaceholder("000000").fill(code);
    await page.getByRole("button", { name: "Підтвердити вхід" }).click();

    const title = page.locator("header h1");
    await title.filter({ hasText: "Головна панель" }).waitFor();
    await page.getByText("API Connected").waitFor();
    await page.getByText("Secure (JWT)").waitFor();

    // The demo seed stores rates for the last 120 days: the badge fills in.
    const badge = page.locator('[data-part="rate-badge"]');
    await page.waitForFunction(() => /USD\d+\.\d{2}[▲▼]\d+\.\d{2}/.test(document.querySelector('[data-part="rate-badge"]')?.textContent ?? ""));
    assert.match(await badge.textContent(), /^USD\d+\.\d{2}[▲▼]\d+\.\d{2}$/);
    const clock = page.locator('[data-part="clock"]');
    assert.match(await clock.textContent(), /^\d{2}\.\d{2}\.\d{4} \d{2}:\d{2}:\d{2}$/);
    const before = await clock.textContent();
    await page.waitForFunction((t) => document.querySelector('[data-part="clock"]')?.textContent !== t, before);

    // A workspace tab changes the title.
    await openTab(page, "orders", "Керування замовленнями");

    await page.screenshot({ path: "/tmp/frame-dark.png" });

    // The history dialog draws its chart from the server's rates.
    await badge.click();
    await page.getByText("Історія курсу USD (НБУ)").waitFor();
    await page.locator('[data-chart="rates"] path[data-part="line"]').waitFor();
    const rows = await page.locator('[role="dialog"] tbody tr').count();
    assert.ok(rows >= 20, `30 days of rates in the table, got ${rows}`);
    await page.getByRole("button", { name: "7 днів" }).click();
    await page.waitForFunction(() => document.querySelectorAll('[role="dialog"] tbody tr').length < 10);
    await page.screenshot({ path: "/tmp/frame-history.png" });
    await page.getByTitle("Закрити").click();

    // The stored session survives a reload.
    await page.reload();
    await title.filter({ hasText: "Головна панель" }).waitFor({ timeout: 15000 });
    assert.equal(await page.locator('[data-part="avatar"]').textContent(), "A");

    await page.getByTitle("Переключити на світлу тему").click();
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), false);
    await page.getByText("Secure (JWT)").waitFor();
    await page.screenshot({ path: "/tmp/frame-light.png" });

    await logOut(page);
    await page.getByText("Вхід в систему").waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem("tevaro_authenticated")), null);
    assert.equal(await page.evaluate(() => localStorage.getItem("tevaro_theme")), "light");
    await page.screenshot({ path: "/tmp/frame-login.png" });
    // The server's session ended too: a data request is refused.
    const status = await page.evaluate(async () => (await fetch("/api/ExchangeRate?start=20260101&end=20260102&valcode=usd")).status);
    assert.equal(status, 401);

    assert.deepEqual(errors, [], "the page raised errors");
    await context.close();
  });

  it("keeps the clock, the user's name and role in a 1280 x 720 window with the longest title", async () => {
    const context = await plant.browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await page.goto(`${plant.server.origin}/tevaro-web/`);
    await page.getByText("Вхід в систему").waitFor({ timeout: 15000 });

    // The cursor starts in the user name; an empty form is refused in Ukrainian.
    await page.waitForFunction(() => document.activeElement?.id === "login-user");
    await page.getByRole("button", { name: "Увійти" }).click();
    assert.equal(await page.evaluate(() => document.getElementById("login-user").validationMessage), "Заповніть це поле.");
    // Ukrainian text is set in the Cyrillic face that follows Outfit.
    const faces = await page.evaluate(async () => {
      await document.fonts.ready;
      return [...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family.replace(/"/g, ""));
    });
    assert.ok(faces.includes("Manrope") && faces.includes("Outfit"), faces.join(", "));

    await logIn(page, { user: "manager", password: PASSWORD });
    // The longest title there is: the production tab's main panel.
    const title = "Виробництво (Головна панель)";
    await openTab(page, "production", title);

    const measure = () =>
      page.evaluate(() => {
        const header = document.querySelector("header");
        const box = (key) => {
          const el = document.querySelector(`[data-part="${key}"]`);
          const r = el.getBoundingClientRect();
          return { left: r.left, right: r.right, width: r.width, text: el.textContent, visible: el.checkVisibility() };
        };
        const h1 = header.querySelector("h1");
        return {
          overflow: header.scrollWidth - header.clientWidth,
          headerRight: header.getBoundingClientRect().right,
          h1: { tooltip: h1.title, right: h1.getBoundingClientRect().right },
          elements: Object.fromEntries(["clock", "user-name", "user-role", "rate-badge", "avatar"].map((p) => [p, box(p)])),
        };
      });

    for (const sidebar of ["open", "collapsed"]) {
      if (sidebar === "collapsed") {
        // The frame's margin moves in a transition: measure once it has ended.
        const moved = page.evaluate(
          () =>
            new Promise((resolve) =>
              document.addEventListener("transitionend", (e) => e.propertyName === "margin-left" && resolve()),
            ),
        );
        await page.getByTitle("Згорнути меню").click();
        await moved;
      }
      await page.screenshot({ path: `/tmp/header-1280-${sidebar}.png` });
      const m = await measure();
      assert.ok(m.overflow <= 0, `${sidebar}: the header overflows by ${m.overflow} px`);
      assert.equal(m.h1.tooltip, title, `${sidebar}: the full title is the tooltip`);
      for (const [name, b] of Object.entries(m.elements)) {
        assert.ok(b.visible && b.width > 0, `${sidebar}: ${name} is not shown`);
        assert.ok(b.right <= m.headerRight && b.left >= m.h1.right, `${sidebar}: ${name} is cut off or under the title`);
      }
      assert.match(m.elements.clock.text, /^\d{2}\.\d{2}\.\d{4} \d{2}:\d{2}:\d{2}$/);
      assert.equal(m.elements["user-name"].text, "manager");
      assert.equal(m.elements["user-role"].text, "Менеджер");
    }
    await context.close();
  });
});
