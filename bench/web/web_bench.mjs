// The page's figures, measured in headless Chromium on the built site (build/web/site):
//
//   pace        the intro's passes per second over 20 s (goal 35.043, within 0.5%: two
//               retraces of the 70.0863 Hz clock a pass)
//   first       milliseconds from the page's load (navigation start) to the program's first
//               screen, median of 5 loads, for each program
//   main thread the share of the page's main thread in tasks (CDP TaskDuration): the intro
//               running, appgen waiting for a key
//   size        everything the page loads for each program, plain and gzipped (level 9);
//               goal: both programs together under 150 KB gzipped
//   board       what an address with a board's kit (?kit=) or logo and message (?logo=,
//               ?message=) loads besides the page: tavik-board.js and the second module
//               (no goal; a plain visit loads none of it)
//   pictures    the link preview and the posters (preview.png, poster-appgen.png); goal:
//               at most 30 KB together
//
//   node bench/web/web_bench.mjs [--seconds N]     (run tools/web-test.sh first)
// Prints the figures; exits 1 when a goal is missed.
import { readFileSync } from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

import { launchBrowser, missingBrowser, openProgram, serveSite, siteFolder } from
    "../../tests/web/page.mjs";

const kPassesPerSecond = 25_175_000 / (800 * 449) / 2;
const kPaceTolerance = 0.005;
const kSizeGoalBytes = 150 * 1024;
const kPictureGoalBytes = 30 * 1024; // preview.png and poster-appgen.png together
const kLoads = 5;
const secondsArgument = process.argv.indexOf("--seconds");
const seconds = secondsArgument > 0 ? Number(process.argv[secondsArgument + 1]) : 20;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function taskSeconds(session) {
  const { metrics } = await session.send("Performance.getMetrics");
  return metrics.find((metric) => metric.name === "TaskDuration").value;
}

// Passes and the main thread's busy share over the run, the intro running unlimited.
async function measurePace(browser, url) {
  const page = await openProgram(browser, url, "program=adintro");
  const session = await page.context().newCDPSession(page);
  await session.send("Performance.enable");
  await page.waitForFunction(() => window.tavik.module._tavik_intro_passes() > 35);
  const sample = () => page.evaluate(() => [performance.now(), window.tavik.module._tavik_intro_passes()]);
  const [startMs, startPasses] = await sample();
  const startTask = await taskSeconds(session);
  await page.waitForTimeout(seconds * 1000);
  const [endMs, endPasses] = await sample();
  const endTask = await taskSeconds(session);
  await page.close();
  const elapsed = (endMs - startMs) / 1000;
  return { passesPerSecond: (endPasses - startPasses) / elapsed, busy: (endTask - startTask) / elapsed };
}

async function measureIdle(browser, url) {
  const page = await openProgram(browser, url, "program=appgen");
  const session = await page.context().newCDPSession(page);
  await session.send("Performance.enable");
  const startMs = await page.evaluate(() => performance.now());
  const startTask = await taskSeconds(session);
  await page.waitForTimeout(5000);
  const endMs = await page.evaluate(() => performance.now());
  const endTask = await taskSeconds(session);
  await page.close();
  return (endTask - startTask) / ((endMs - startMs) / 1000);
}

async function firstScreen(browser, url, program) {
  const times = [];
  for (let load = 0; load < kLoads; ++load) {
    const page = await openProgram(browser, url, `program=${program}`);
    await page.waitForFunction(() => window.tavik.firstScreenMs !== null);
    times.push(await page.evaluate(() => window.tavik.firstScreenMs));
    await page.close();
  }
  return median(times);
}

function sizes(files) {
  let plain = 0;
  let gzipped = 0;
  for (const file of files) {
    const bytes = readFileSync(path.join(siteFolder, file));
    plain += bytes.length;
    gzipped += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { plain, gzipped };
}

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

const missing = missingBrowser();
if (missing !== null) {
  console.error(`web_bench: ${missing}`);
  process.exit(2);
}
const site = await serveSite();
const browser = await launchBrowser();
try {
  const pace = await measurePace(browser, site.url);
  const idle = await measureIdle(browser, site.url);
  const first = { appgen: await firstScreen(browser, site.url, "appgen"),
                  adintro: await firstScreen(browser, site.url, "adintro") };
  const page = ["index.html", "tavik.js", "tavik.css"];
  const appgen = sizes([...page, "appgen.js", "appgen.wasm"]);
  const adintro = sizes([...page, "adintro.js", "adintro.wasm"]);
  const both = sizes([...page, "appgen.js", "appgen.wasm", "adintro.js", "adintro.wasm"]);
  const kitBoard = sizes(["tavik-board.js", "appgen_kit.js", "appgen_kit.wasm"]);
  const introBoard = sizes(["tavik-board.js", "adintro_board.js", "adintro_board.wasm"]);
  const pictures = sizes(["preview.png", "poster-appgen.png"]); // the preview and the posters
  const picturesMet = pictures.plain <= kPictureGoalBytes;

  const paceError = Math.abs(pace.passesPerSecond - kPassesPerSecond) / kPassesPerSecond;
  const paceMet = paceError <= kPaceTolerance;
  const sizeMet = both.gzipped < kSizeGoalBytes;
  console.log(`pace         ${pace.passesPerSecond.toFixed(3)} passes/s over ${seconds} s ` +
              `(goal ${kPassesPerSecond.toFixed(3)} within 0.5%: ${(paceError * 100).toFixed(2)}% off)` +
              (paceMet ? "" : "  MISSED"));
  console.log(`first screen appgen ${first.appgen.toFixed(0)} ms, adintro ${first.adintro.toFixed(0)} ms ` +
              `from load (median of ${kLoads})`);
  console.log(`main thread  intro running ${(pace.busy * 100).toFixed(1)}%, appgen waiting ` +
              `${(idle * 100).toFixed(1)}%`);
  console.log(`size         appgen ${kb(appgen.plain)} (${kb(appgen.gzipped)} gzipped), adintro ` +
              `${kb(adintro.plain)} (${kb(adintro.gzipped)}), both ${kb(both.plain)} ` +
              `(${kb(both.gzipped)}; goal under ${kb(kSizeGoalBytes)})` + (sizeMet ? "" : "  MISSED"));
  console.log(`board        appgen with a kit ${kb(kitBoard.plain)} (${kb(kitBoard.gzipped)} ` +
              `gzipped), adintro with a logo or message ${kb(introBoard.plain)} ` +
              `(${kb(introBoard.gzipped)}), instead of the program's module`);
  console.log(`pictures     preview and posters ${kb(pictures.plain)} ` +
              `(goal at most ${kb(kPictureGoalBytes)})` + (picturesMet ? "" : "  MISSED"));
  process.exitCode = paceMet && sizeMet && picturesMet ? 0 : 1;
} finally {
  await browser.close();
  site.stop();
}
