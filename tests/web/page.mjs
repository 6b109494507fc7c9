// What the page's tests share: the site served on 127.0.0.1, headless Chromium, the native
// build to compare with, key scripts that drive both, and the pictures read back.
//
// The site is build/web/site (TAVIK_WEB_SITE), the native build build/dev
// (TAVIK_NATIVE_BUILD); both must have been built. Chromium is Debian's.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { after, before } from "node:test";

import { chromium } from "playwright-core";

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const siteFolder = process.env.TAVIK_WEB_SITE || path.join(top, "build/web/site");
export const nativeBuild = process.env.TAVIK_NATIVE_BUILD || path.join(top, "build/dev");
export const outputFolder = path.join(path.dirname(siteFolder), "test-output");
const referenceTool = path.join(nativeBuild, "tests/platform/web/web_reference");
export const adintroBinary = path.join(nativeBuild, "adintro/adintro");
export const appgenBinary = path.join(nativeBuild, "appgen/appgen");
const chromiumBinary = process.env.TAVIK_CHROMIUM || "/usr/lib/chromium/chromium";

export const kTextWidth = 720;
export const kTextHeight = 400;
export const kFrameWidth = 320;
export const kFrameHeight = 200;

// Why the browser tests cannot run here, or null.
export function missingBrowser() {
  return existsSync(chromiumBinary) ? null : `no Chromium at ${chromiumBinary}`;
}

for (const needed of [path.join(siteFolder, "index.html"), referenceTool, adintroBinary,
                      appgenBinary]) {
  if (!existsSync(needed)) throw new Error(`${needed} is missing: build the web and dev presets`);
}

// python3 -m http.server on a free port of 127.0.0.1, for the site or another folder.
export async function serveSite(folder = siteFolder) {
  const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                   "--directory", folder],
                       { stdio: ["ignore", "pipe", "pipe"] });
  const port = await new Promise((resolve, reject) => {
    let seen = "";
    const timer = setTimeout(() => reject(new Error(`no server: ${seen}`)), 10000);
    server.stdout.on("data", (chunk) => {
      seen += chunk;
      const match = /port (\d+)/.exec(seen);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    server.on("exit", (code) => reject(new Error(`server exited with ${code}: ${seen}`)));
  });
  server.stderr.resume();
  return { url: `http://127.0.0.1:${port}/index.html`, stop: () => server.kill() };
}

// As root Chromium runs only without its sandbox; a small /dev/shm (containers) must not
// crash it.
export function launchBrowser() {
  const asRoot = typeof process.getuid === "function" && process.getuid() === 0;
  const args = ["--disable-dev-shm-usage", ...(asRoot ? ["--no-sandbox"] : [])];
  return chromium.launch({ executablePath: chromiumBinary, args });
}

// For the tests of one describe: the site served and a browser, from before the first test
// to after the last (the fields are set once the first test runs).
export function siteAndBrowser() {
  const shared = { site: null, browser: null };
  before(async () => {
    shared.site = await serveSite();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    shared.site?.stop();
  });
  return shared;
}

// A page on index.html?QUERY, once the program runs; page errors fail the test that reads
// page.errors.
export async function openProgram(browser, url, query, options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  await page.goto(`${url}?${query}`);
  await page.waitForFunction(() => ["running", "ended", "failed"].includes(document.body.dataset.state));
  return page;
}

export function waitForState(page, state, timeout = 30000) {
  return page.waitForFunction((wanted) => document.body.dataset.state === wanted, state,
                              { timeout });
}

export function screenText(page) {
  return page.evaluate(() => document.getElementById("screen-text").textContent.split("\n"));
}

// RGBA of a canvas, as getImageData reads it.
export async function canvasPixels(page, id = "screen") {
  const encoded = await page.evaluate((canvasId) => {
    const canvas = document.getElementById(canvasId);
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, data: btoa(text) };
  }, id);
  return { width: encoded.width, height: encoded.height, data: Buffer.from(encoded.data, "base64") };
}

// appgen's cursor as the page shows it, the element over the view, in the native picture's
// pixels: { x, y, width, height, colour: [r, g, b] }, or null while it is hidden.
export function shownCursor(page) {
  return page.evaluate(([pictureWidth, pictureHeight]) => {
    const cursor = document.getElementById("cursor");
    if (cursor.hidden) return null;
    const view = document.getElementById("view").getBoundingClientRect();
    const box = cursor.getBoundingClientRect();
    const across = (value) => Math.round(value * pictureWidth / view.width);
    const down = (value) => Math.round(value * pictureHeight / view.height);
    return { x: across(box.left - view.left), y: down(box.top - view.top),
             width: across(box.width), height: down(box.height),
             colour: getComputedStyle(cursor).backgroundColor.match(/\d+/g).slice(0, 3).map(Number) };
  }, [kTextWidth, kTextHeight]);
}

// #screen's RGBA with appgen's cursor drawn in where the page shows it over the view: the
// picture a visitor sees in the blink's on half.
export async function pictureWithCursor(page) {
  const picture = await canvasPixels(page);
  const cursor = await shownCursor(page);
  if (cursor === null) return picture;
  for (let y = cursor.y; y < cursor.y + cursor.height; ++y) {
    for (let x = cursor.x; x < cursor.x + cursor.width; ++x) {
      const at = (y * picture.width + x) * 4;
      picture.data.set([...cursor.colour, 255], at);
    }
  }
  return picture;
}

// RGBA of a PNG, decoded by the browser with no colour conversion.
export async function decodePng(page, png) {
  const encoded = await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
                                           { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return { width: bitmap.width, height: bitmap.height, data: btoa(text) };
  }, png.toString("base64"));
  return { width: encoded.width, height: encoded.height, data: Buffer.from(encoded.data, "base64") };
}

// Pixels in which two RGBA pictures of one size differ.
export function differingPixels(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2] || a[i + 3] !== b[i + 3]) {
      ++count;
    }
  }
  return count;
}

// Writes the canvas as PNG beside the build, so that a person can look at what differed.
export async function keepActual(page, name, id = "screen") {
  mkdirSync(outputFolder, { recursive: true });
  const dataUrl = await page.evaluate((canvasId) => document.getElementById(canvasId).toDataURL(), id);
  const file = path.join(outputFolder, `${name}.png`);
  writeFileSync(file, Buffer.from(dataUrl.split(",")[1], "base64"));
  return file;
}

export function reference(...args) {
  return execFileSync(referenceTool, args, { encoding: "utf8" });
}

export function referencePicture(command, ...args) {
  mkdirSync(outputFolder, { recursive: true });
  const file = path.join(outputFolder, `reference-${process.pid}.rgba`);
  reference(command, ...args, file);
  return readFileSync(file);
}

// Keystrokes as the BIOS gives them (character, scan code), each with the key a visitor
// presses for it: the native run takes the first, the page the second.
export class Keys {
  constructor() {
    this.list = [];
  }
  add(character, scanCode, press, times = 1) {
    for (let i = 0; i < times; ++i) this.list.push({ character, scanCode, press });
    return this;
  }
  type(text) {
    for (const c of text) this.add(c.charCodeAt(0), 0, c);
    return this;
  }
  enter(times = 1) { return this.add(13, 28, "Enter", times); }
  backspace(times = 1) { return this.add(8, 14, "Backspace", times); }
  up(times = 1) { return this.add(0, 72, "ArrowUp", times); }
  down(times = 1) { return this.add(0, 80, "ArrowDown", times); }
  left(times = 1) { return this.add(0, 75, "ArrowLeft", times); }
  right(times = 1) { return this.add(0, 77, "ArrowRight", times); }
  then(more) {
    this.list.push(...more.list);
    return this;
  }
  // web_reference's form: "character.scan,..."
  native() {
    return this.list.map((key) => `${key.character}.${key.scanCode}`).join(",");
  }
  async send(page) {
    for (const key of this.list) {
      if (key.press.length === 1) await page.keyboard.type(key.press);
      else await page.keyboard.press(key.press);
    }
  }
}

// ---- Animation frames driven by the test ------------------------------------------------
// The page's requestAnimationFrame is replaced before anything loads: callbacks wait in a
// queue until driveFrames calls them with timestamps of the rate it is asked for, so a run
// at 60 or 144 Hz gives the same frames on any machine. (Playwright's own waits then poll by
// time, not by frames.)
export async function openWithDrivenFrames(browser, url, query, options = {}) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  await context.addInitScript(() => {
    const frames = { queue: [], nextId: 1 };
    window.tavikDrivenFrames = frames;
    window.requestAnimationFrame = (callback) => {
      frames.queue.push(callback);
      return frames.nextId++;
    };
  });
  await page.goto(`${url}?${query}`);
  await page.waitForFunction(() => ["running", "ended", "failed"].includes(document.body.dataset.state),
                             null, { polling: 20 });
  return page;
}

export const kScrollerFirstRow = 189; // adintro's message band: frame rows 189-196
export const kScrollerRows = 8;
export const kLargestMeasuredStep = 4;

// Runs count animation frames at hertz from the page's clock on and reads the scroller band
// of #screen after each: how far it moved left (0-4 px; -1: no shift of the last frame's
// band gives this one), whether more than one shift fitted (a band of blanks), and the
// intro's passes and the frames' time at the first and last frame.
export function driveFrames(page, hertz, count) {
  return page.evaluate(([rate, frameCount, firstRow, rows, largest]) => {
    const frames = window.tavikDrivenFrames;
    const canvas = document.getElementById("screen");
    const context = canvas.getContext("2d");
    const band = () => new Uint32Array(context.getImageData(0, firstRow, canvas.width, rows).data.buffer);
    const fits = (before, after, shift) => {
      for (let row = 0; row < rows; ++row) {
        for (let x = 0; x + shift < canvas.width; ++x) {
          if (after[row * canvas.width + x] !== before[row * canvas.width + x + shift]) return false;
        }
      }
      return true;
    };
    const passes = () => window.tavik.module._tavik_intro_passes();
    const periodMs = 1000 / rate;
    const startMs = Math.ceil(performance.now());
    const steps = [];
    const ambiguous = [];
    let before = band();
    let firstPasses = 0;
    for (let frame = 0; frame < frameCount; ++frame) {
      const queue = frames.queue;
      frames.queue = [];
      for (const callback of queue) callback(startMs + frame * periodMs);
      if (frame === 0) firstPasses = passes();
      const after = band();
      const shifts = [];
      for (let shift = 0; shift <= largest; ++shift) if (fits(before, after, shift)) shifts.push(shift);
      steps.push(shifts.length === 0 ? -1 : shifts[0]);
      ambiguous.push(shifts.length > 1);
      before = after;
    }
    return { steps, ambiguous, firstPasses, lastPasses: passes(),
             seconds: (frameCount - 1) * periodMs / 1000 };
  }, [hertz, count, kScrollerFirstRow, kScrollerRows, kLargestMeasuredStep]);
}

// What driveFrames saw, from frame `from` on: frames whose scroller stood still, the largest
// step, the steps by size, and the passes per second over the run.
export function scrollerFigures(run, from) {
  const counted = run.steps.slice(from).filter((_, i) => !run.ambiguous[from + i]);
  const bySize = {};
  for (const step of counted) bySize[step] = (bySize[step] || 0) + 1;
  return {
    frames: counted.length,
    stillShare: (bySize[0] || 0) / counted.length,
    largestStep: Math.max(...counted),
    unmatched: bySize[-1] || 0,
    bySize,
    passesPerSecond: (run.lastPasses - run.firstPasses) / run.seconds,
  };
}
