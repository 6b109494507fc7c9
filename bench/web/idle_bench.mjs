// What a page that waits costs, measured in headless Chromium on the built site
// (build/web/site):
//
//   waiting  the main thread's busy share (CDP TaskDuration) over 10 s while appgen waits for
//            a key on its first page, against a blank page (about:blank) over the same time;
//            goal: appgen's at most 0.2%, the cursor blinking. Also its processor time
//            (ThreadTime), which a loaded machine does not stretch as it stretches tasks
//   wakes    how often the waiting page ran a task of the module's (the page's timers), a
//            second
//   size     what each program loads, by kind: scripts (tavik.js and the program's .js),
//            style (tavik.css), WebAssembly, plain and gzipped (level 9)
//   file system  the part of appgen.js that is the toolchain's file system and terminal
//            code (its FS, MEMFS, TTY, PATH, PATH_FS and SYSCALLS objects and the ___syscall_ and
//            _fd_ functions): plain, and what gzipped appgen.js loses without it
//
//   node bench/web/idle_bench.mjs [--seconds N]     (run tools/web-test.sh first)
// Prints the figures; exits 1 when the goal is missed.
import { readFileSync } from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

import { launchBrowser, missingBrowser, openProgram, serveSite, siteFolder } from
    "../../tests/web/page.mjs";

const kBusyGoal = 0.002;
const kSettleMilliseconds = 1000;
const secondsArgument = process.argv.indexOf("--seconds");
const seconds = secondsArgument > 0 ? Number(process.argv[secondsArgument + 1]) : 10;

// Seconds the main thread spent in tasks (wall time, which a loaded machine stretches) and
// on the processor (its thread time).
async function mainThreadSeconds(session) {
  const { metrics } = await session.send("Performance.getMetrics");
  const value = (name) => metrics.find((metric) => metric.name === name).value;
  return { tasks: value("TaskDuration"), processor: value("ThreadTime") };
}

// The busy shares of the page's main thread over `seconds`, after it has settled.
async function busyShare(page) {
  const session = await page.context().newCDPSession(page);
  await session.send("Performance.enable");
  await page.waitForTimeout(kSettleMilliseconds);
  const start = await mainThreadSeconds(session);
  const startMs = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const end = await mainThreadSeconds(session);
  const elapsed = (Date.now() - startMs) / 1000;
  return { tasks: (end.tasks - start.tasks) / elapsed,
           processor: (end.processor - start.processor) / elapsed };
}

async function blankBusy(browser) {
  const page = await (await browser.newContext()).newPage();
  await page.goto("about:blank");
  const busy = await busyShare(page);
  await page.close();
  return busy;
}

// appgen on its first page, waiting for the file name; counts the module's timer tasks.
async function appgenBusy(browser, url) {
  const page = await (await browser.newContext()).newPage();
  await page.addInitScript(() => {
    window.tavikTimerTasks = 0;
    const setTimer = window.setTimeout;
    window.setTimeout = (callback, ...rest) =>
      setTimer(() => { ++window.tavikTimerTasks; callback(); }, ...rest);
  });
  await page.goto(`${url}?program=appgen`);
  await page.waitForFunction(() => document.body.dataset.state === "running");
  const before = await page.evaluate(() => window.tavikTimerTasks);
  const busy = await busyShare(page);
  const wakes = (await page.evaluate(() => window.tavikTimerTasks) - before) /
                (seconds + kSettleMilliseconds / 1000);
  await page.close();
  return { busy, wakes };
}

const gzipped = (bytes) => zlib.gzipSync(bytes, { level: 9 }).length;

function kindSizes(program) {
  const read = (file) => readFileSync(path.join(siteFolder, file));
  const kinds = {
    scripts: [read("tavik.js"), read(`${program}.js`)],
    style: [read("tavik.css")],
    wasm: [read(`${program}.wasm`)],
    page: [read("index.html")],
  };
  const figures = {};
  for (const [kind, files] of Object.entries(kinds)) {
    figures[kind] = { plain: files.reduce((sum, bytes) => sum + bytes.length, 0),
                      gzipped: files.reduce((sum, bytes) => sum + gzipped(bytes), 0) };
  }
  return figures;
}

// The end of the value that starts at `at` ("{" of an object or a function's body).
function braceEnd(text, at) {
  let depth = 0;
  let quote = null;
  for (let i = at; i < text.length; ++i) {
    const c = text[i];
    if (quote !== null) {
      if (c === "\\") ++i;
      else if (c === quote) quote = null;
    } else if (c === '"' || c === "'" || c === "`") {
      quote = c;
    } else if (c === "{") {
      ++depth;
    } else if (c === "}" && --depth === 0) {
      return i + 1;
    }
  }
  return text.length;
}

// The file system's spans in the module's script, by the names the toolchain gives them.
function fileSystemSpans(text) {
  const spans = [];
  for (const match of text.matchAll(/var (FS|MEMFS|TTY|PATH|PATH_FS|SYSCALLS)=\{/g)) {
    spans.push([match.index, braceEnd(text, match.index + match[0].length - 1)]);
  }
  for (const match of text.matchAll(/function (___syscall_\w+|_fd_\w+)\([^)]*\)\{/g)) {
    spans.push([match.index, braceEnd(text, match.index + match[0].length - 1)]);
  }
  return spans.sort((a, b) => a[0] - b[0]);
}

function fileSystemShare() {
  const script = readFileSync(path.join(siteFolder, "appgen.js"), "latin1");
  const spans = fileSystemSpans(script);
  let without = "";
  let from = 0;
  let plain = 0;
  for (const [start, end] of spans) {
    without += script.slice(from, start);
    plain += end - start;
    from = end;
  }
  without += script.slice(from);
  const whole = Buffer.from(script, "latin1");
  return { plain, whole: whole.length, gzippedLoss: gzipped(whole) - gzipped(Buffer.from(without, "latin1")),
           gzippedWhole: gzipped(whole) };
}

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const percent = (share) => `${(share * 100).toFixed(3)}%`;

const missing = missingBrowser();
if (missing !== null) {
  console.error(`idle_bench: ${missing}`);
  process.exit(2);
}
const site = await serveSite();
const browser = await launchBrowser();
try {
  const blank = await blankBusy(browser);
  const appgen = await appgenBusy(browser, site.url);
  const met = appgen.busy.tasks <= kBusyGoal;
  console.log(`waiting      appgen ${percent(appgen.busy.tasks)} of the main thread in tasks over ` +
              `${seconds} s (goal at most ${percent(kBusyGoal)}), a blank page ` +
              `${percent(blank.tasks)}` + (met ? "" : "  MISSED"));
  console.log(`             on the processor: appgen ${percent(appgen.busy.processor)}, a blank page ` +
              `${percent(blank.processor)}`);
  console.log(`wakes        ${appgen.wakes.toFixed(1)} timer tasks a second while appgen waits`);
  for (const program of ["appgen", "adintro"]) {
    const figures = kindSizes(program);
    const parts = Object.entries(figures)
        .map(([kind, size]) => `${kind} ${kb(size.plain)} (${kb(size.gzipped)})`);
    console.log(`size         ${program}: ${parts.join(", ")}; plain (gzipped)`);
  }
  const fs = fileSystemShare();
  console.log(`file system  ${kb(fs.plain)} of appgen.js's ${kb(fs.whole)}; gzipped it costs ` +
              `${kb(fs.gzippedLoss)} of ${kb(fs.gzippedWhole)}`);
  process.exitCode = met ? 0 : 1;
} finally {
  await browser.close();
  site.stop();
}
