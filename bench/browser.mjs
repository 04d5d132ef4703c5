// What the UI benchmarks share: the browser they measure in and the
// figures they make of a run of timings.
//
//   --unthrottled   Chromium draws frames as fast as it can instead of on its
//                   60 Hz clock, so "to the painted frame" measures the work
//                   (handler, draw, style, layout, paint) and not the wait
//                   for display frames.
//   --trace FILE    writes a Chromium performance trace of the measured acts
//                   (open it in the browser's performance panel) to find
//                   which task of a slow act took the time; a FILE named
//                   *.cpuprofile gets the script's CPU profile instead (which
//                   functions, WebAssembly ones by name in a build linked with
//                   --profiling-funcs).
import fs from "node:fs";
import { chromium } from "playwright-core";
import { findChromium, launchBrowser } from "../e2e/harness.mjs";

export const UNTHROTTLED = process.argv.includes("--unthrottled");
const argTrace = process.argv.indexOf("--trace");
export const TRACE_FILE = argTrace > 0 ? process.argv[argTrace + 1] : "";

export function benchBrowser() {
  if (!UNTHROTTLED) return launchBrowser();
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--disable-frame-rate-limit", "--disable-gpu-vsync"],
  });
}

export const framesNote = () => (UNTHROTTLED ? "frames unthrottled" : "60 Hz frames");

// Starts the trace of `page` when one was asked for; the returned function
// stops it and writes the file.
export async function maybeTrace(browser, page) {
  if (!TRACE_FILE) return async () => {};
  if (TRACE_FILE.endsWith(".cpuprofile")) {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
    await cdp.send("Profiler.start");
    return async () => {
      const { profile } = await cdp.send("Profiler.stop");
      fs.writeFileSync(TRACE_FILE, JSON.stringify(profile));
      console.error(`profile written to ${TRACE_FILE}`);
    };
  }
  await browser.startTracing(page, {
    path: TRACE_FILE,
    categories: ["devtools.timeline", "disabled-by-default-devtools.timeline", "v8", "blink.user_timing"],
  });
  return async () => {
    await browser.stopTracing();
    console.error(`trace written to ${TRACE_FILE}`);
  };
}

// Median, p90 and max of a run of timings.
export function stats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
  return { median: at(0.5), p90: at(0.9), max: s[s.length - 1] };
}
