// The browsers the page's tests run in, behind one small interface, and the checks that every
// engine must pass through it: the whole appgen run's form, byte for byte with the native
// headless run, and intro stills, pixel for pixel with the native --screenshot.
//
//   engine.missing()                     why it cannot run here, or null
//   browser = await engine.start()       browser.open(url) -> tab; browser.stop()
//   tab.evaluate(fn, arg)                fn(arg) in the page (may be async); its answer as JSON
//   tab.press(["Q", "Enter", ...])       keys to the focused element, one after another
//   tab.close()
//
// Chromium is driven through Playwright (page.mjs), WebKitGTK through WebDriver
// (webdriver.mjs). Only what both can do is here: no download events, no console.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { inflateSync } from "node:zlib";

import {
  Keys, adintroBinary, differingPixels, kFrameHeight, kFrameWidth, launchBrowser, missingBrowser,
  outputFolder, reference,
} from "./page.mjs";
import { missingWebKit, startWebKit } from "./webdriver.mjs";

const kPollMilliseconds = 50;

async function waitFor(tab, fn, arg, what, timeoutMilliseconds = 30000) {
  const deadline = Date.now() + timeoutMilliseconds;
  for (;;) {
    if (await tab.evaluate(fn, arg)) return;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, kPollMilliseconds));
  }
}

// ---- Engines ---------------------------------------------------------------------------

const chromiumEngine = {
  name: "Chromium",
  missing: missingBrowser,
  async start() {
    const browser = await launchBrowser();
    return {
      async open(url) {
        const page = await (await browser.newContext()).newPage();
        page.errors = [];
        page.on("pageerror", (error) => page.errors.push(error.message));
        await page.goto(url);
        return {
          evaluate: (fn, arg) => page.evaluate(fn, arg),
          async press(keys) {
            for (const key of keys) {
              if (key.length === 1) await page.keyboard.type(key);
              else await page.keyboard.press(key);
            }
          },
          errors: () => page.errors,
          close: () => page.close(),
        };
      },
      stop: () => browser.close(),
    };
  },
};

// A function's source run by WebDriver's asynchronous script: its answer, or what it threw,
// goes to the callback WebDriver adds as the last argument.
function webDriverScript(fn) {
  return `const done = arguments[arguments.length - 1];
          Promise.resolve().then(() => (${fn})(arguments[0]))
              .then((value) => done({ value }), (error) => done({ error: String(error) }));`;
}

const webKitEngine = {
  name: "WebKitGTK",
  missing: missingWebKit,
  async start() {
    const driver = await startWebKit();
    const sessions = new Set(); // a browser each, closed with its tab or at the end
    return {
      async open(url) {
        const session = await driver.newSession();
        sessions.add(session);
        await session.go(url);
        return {
          async evaluate(fn, arg) {
            const answer = await session.runAsync(webDriverScript(fn), arg ?? null);
            if (answer.error !== undefined) throw new Error(`in WebKit: ${answer.error}`);
            return answer.value;
          },
          press: (keys) => session.press(keys),
          errors: () => [],
          close() {
            sessions.delete(session);
            return session.close();
          },
        };
      },
      async stop() {
        for (const session of sessions) await session.close().catch(() => {});
        driver.stop();
      },
    };
  },
};

export const engines = [chromiumEngine, webKitEngine];

// ---- What the page shows and offers ----------------------------------------------------

function openedProgram(tab) {
  return waitFor(tab, () => ["running", "ended", "failed"].includes(document.body.dataset.state),
                 null, "the program to start");
}

function ended(tab, timeoutMilliseconds) {
  return waitFor(tab, () => document.body.dataset.state === "ended", null, "the program's end",
                 timeoutMilliseconds);
}

// The file the download link offers, and the name it offers it under.
async function offeredFile(tab) {
  const offered = await tab.evaluate(async () => {
    const link = document.getElementById("download");
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    let text = "";
    for (const byte of bytes) text += String.fromCharCode(byte);
    return { name: link.download, data: btoa(text) };
  });
  return { name: offered.name, bytes: Buffer.from(offered.data, "base64") };
}

// RGBA of #screen as getImageData reads it, and the canvas as a PNG data URL.
async function screenPixels(tab) {
  const shown = await tab.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, data: btoa(text),
             png: canvas.toDataURL("image/png") };
  });
  return { ...shown, data: Buffer.from(shown.data, "base64") };
}

function keepPng(dataUrl, name) {
  mkdirSync(outputFolder, { recursive: true });
  const file = path.join(outputFolder, `${name}.png`);
  writeFileSync(file, Buffer.from(dataUrl.split(",")[1], "base64"));
  return file;
}

// RGBA of an 8-bit, non-interlaced PNG (indexed, RGB or RGBA), decoded here so that no
// browser's colour handling comes between the file and the comparison.
export function decodePngFile(png) {
  let width = 0;
  let height = 0;
  let colourType = 0;
  let palette = null;
  const compressed = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString("latin1", at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.equal(data[8], 8, "8 bits a sample");
      assert.equal(data[12], 0, "not interlaced");
      colourType = data[9];
    } else if (type === "PLTE") {
      palette = data;
    } else if (type === "IDAT") {
      compressed.push(data);
    }
    at += 12 + length;
  }
  const samples = { 2: 3, 3: 1, 6: 4 }[colourType];
  assert.ok(samples !== undefined, `colour type ${colourType}`);
  const raw = inflateSync(Buffer.concat(compressed));
  const stride = width * samples;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) unfilterRow(raw, y, stride, samples, rows);
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    const source = colourType === 3 ? palette.subarray(rows[i] * 3, rows[i] * 3 + 3)
                                    : rows.subarray(i * samples, i * samples + samples);
    rgba[i * 4] = source[0];
    rgba[i * 4 + 1] = source[1];
    rgba[i * 4 + 2] = source[2];
    rgba[i * 4 + 3] = samples === 4 ? source[3] : 255;
  }
  return { width, height, data: rgba };
}

// PNG's five row filters, undone into rows.
function unfilterRow(raw, y, stride, bytesPerPixel, rows) {
  const filter = raw[y * (stride + 1)];
  const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
  const out = rows.subarray(y * stride, (y + 1) * stride);
  const above = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
  for (let x = 0; x < stride; ++x) {
    const a = x >= bytesPerPixel ? out[x - bytesPerPixel] : 0;
    const b = above[x];
    const c = x >= bytesPerPixel ? above[x - bytesPerPixel] : 0;
    let predicted = 0;
    if (filter === 1) predicted = a;
    else if (filter === 2) predicted = b;
    else if (filter === 3) predicted = (a + b) >> 1;
    else if (filter === 4) {
      const p = a + b - c;
      const pa = Math.abs(p - a);
      const pb = Math.abs(p - b);
      const pc = Math.abs(p - c);
      predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
    out[x] = (line[x] + predicted) & 0xFF;
  }
}

// ---- The checks ------------------------------------------------------------------------

export const kGeneralFields = 20;
const kSectionFields = [8, 8, 7, 11, 10, 11];
const kLeaveItem = 6;

// Answers for a page's fields: typed text, edited now and then with Backspace and the arrows.
function answerFields(count, tag) {
  const keys = new Keys();
  for (let field = 0; field < count; ++field) {
    if (field % 4 === 1) {
      keys.enter(); // left blank
      continue;
    }
    keys.type(`${tag}${field} ok`);
    if (field % 4 === 2) keys.backspace(2).type("ay").left(3).type("X").right(1);
    keys.enter();
  }
  return keys;
}

// The form's name, the general page, then each section in order, and Leave.
export function wholeRun(name, order) {
  const keys = new Keys().type(name).enter().then(answerFields(kGeneralFields, "g"));
  for (const item of order) keys.down(item).enter().then(answerFields(kSectionFields[item], `s${item}-`));
  return keys.down(kLeaveItem).enter().type("x");
}

// A whole run through all six sections offers the native run's form, byte for byte.
export async function checkWholeAppgenRun(browser, siteUrl) {
  const keys = wholeRun("QUILL.APP", [3, 0, 5, 1, 4, 2]);
  const folder = mkdtempSync(path.join(os.tmpdir(), "appgen-engine-"));
  try {
    assert.equal(reference("appgen-form", keys.native(), folder).trim(), "1");
    const native = readFileSync(path.join(folder, "QUILL.APP"));
    const tab = await browser.open(`${siteUrl}?program=appgen`);
    await openedProgram(tab);
    await tab.press(keys.list.map((key) => key.press));
    await ended(tab);
    const offered = await offeredFile(tab);
    assert.equal(offered.name, "QUILL.APP");
    assert.equal(offered.bytes.length, native.length);
    assert.ok(offered.bytes.equals(native), "the offered form differs from the native one");
    assert.deepEqual(tab.errors(), []);
    await tab.close();
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Stills from a fixed clock and pass count are the native --screenshot, pixel for pixel.
export async function checkIntroStills(browser, siteUrl, engineName) {
  const cases = [
    { clock: "12:34:56.78", passes: 40 },
    { clock: "00:00:00.00", passes: 0 },
  ];
  const folder = mkdtempSync(path.join(os.tmpdir(), "adintro-engine-"));
  try {
    for (const c of cases) {
      const still = path.join(folder, "still.png");
      execFileSync(adintroBinary, ["--screenshot", still, "--passes", String(c.passes),
                                   "--clock", c.clock]);
      const expected = decodePngFile(readFileSync(still));
      const tab = await browser.open(`${siteUrl}?program=adintro&clock=${c.clock}&passes=${c.passes}`);
      await ended(tab);
      const shown = await screenPixels(tab);
      assert.deepEqual([shown.width, shown.height], [kFrameWidth, kFrameHeight]);
      assert.deepEqual([expected.width, expected.height], [kFrameWidth, kFrameHeight]);
      const wrong = differingPixels(shown.data, expected.data);
      if (wrong > 0) {
        const kept = keepPng(shown.png, `adintro-${engineName}-${c.passes}`);
        assert.fail(`${c.clock} after ${c.passes} passes: ${wrong} pixels differ; see ${kept}`);
      }
      const passes = await tab.evaluate(() => window.tavik.module._tavik_intro_passes());
      assert.equal(passes, c.passes, "the frame is held after the passes asked for");
      assert.deepEqual(tab.errors(), []);
      await tab.close();
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The intro with the board's PNG logo (decoded by the engine) and message, served from
// board-files.mjs's folder: the still is the native --logo --message one, pixel for pixel.
export async function checkBoardIntroStill(browser, siteUrl, folder, engineName) {
  const still = path.join(folder, `still-${engineName}.png`);
  const files = ["--logo", "board/logo.png", "--message", "board/message.txt"];
  execFileSync(adintroBinary, ["--screenshot", still, "--passes", "40", "--clock", "12:34:56.78",
                               ...files], { cwd: folder });
  const expected = decodePngFile(readFileSync(still));
  const tab = await browser.open(`${siteUrl}?program=adintro&clock=12:34:56.78&passes=40` +
                                 "&logo=board/logo.png&message=board/message.txt");
  await ended(tab);
  const shown = await screenPixels(tab);
  assert.deepEqual([shown.width, shown.height], [kFrameWidth, kFrameHeight]);
  const wrong = differingPixels(shown.data, expected.data);
  if (wrong > 0) {
    assert.fail(`${wrong} pixels differ; see ${keepPng(shown.png, `adintro-board-${engineName}`)}`);
  }
  assert.deepEqual(tab.errors(), []);
  await tab.close();
}
