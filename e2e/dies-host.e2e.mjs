// The die registry in the desktop window under Xvfb: a click on a die's
// drawing reaches the host's document opener with the drawing's bytes.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, it } from "node:test";
import { notBuilt } from "./harness.mjs";
import { driveHost, hostPlant, noDisplay } from "./host-window.mjs";

const PASSWORD = process.env.TEVARO_DEMO_PASSWORD || "dies-host-e2e-password";

describe("die drawing in the desktop window", { skip: notBuilt("server", "host", "web UI") || noDisplay() }, () => {
  const plant = hostPlant("tevaro-dies-host", PASSWORD);

  it("opens a demo die's drawing with the host's opener", async () => {
    const { opened } = await driveHost({
      server: plant.origin,
      home: path.join(plant.work, "manager"),
      opened: 1,
      args: { password: PASSWORD },
      steps: async (ui, { password }, { step }) => {
        step("login");
        await ui.login("manager", password);
        await ui.openTab("directories", "Довідники та бази даних");
        await ui.click("Ножі / Штампи");
        step("drawing");
        (await ui.wait(() => ui.byTitle("Клацніть, щоб відкрити креслення"), "креслення")).click();
      },
    });
    assert.equal(opened.length, 1, `opener calls: ${JSON.stringify(opened)}`);
    // The host keeps documents in a private folder of its own.
    assert.match(path.basename(opened[0][0]), /^\d{5} z\d+ \d+x\d+\.pdf$/);
    assert.equal(fs.readFileSync(opened[0][0]).subarray(0, 5).toString("latin1"), "%PDF-");
  });
});
