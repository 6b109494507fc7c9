// What the page says of itself and to screen readers: the intro's address gets the clock it
// runs from, so that the link (and a reload) shows the same frame, and a still is named from
// that clock and its pass; the about line, the preview tags and the poster shown until the
// first frame; the screen as text without the block art and the live region's news while a
// visitor types a field and moves the menu bar.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, test } from "node:test";

import {
  Keys, adintroBinary, appgenBinary, canvasPixels, decodePng, differingPixels, missingBrowser,
  openProgram, siteAndBrowser, siteFolder, waitForState,
} from "./page.mjs";

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

const kClockInAddress = /[?&]clock=(\d\d:\d\d:\d\d\.\d\d)(&|$)/;

describe("links that reproduce", { skip: missingBrowser() ?? false }, () => {
  const shared = siteAndBrowser();

  test("the address gets the clock, and a reload of it shows the same frame", async () => {
    const page = await openProgram(shared.browser, shared.site.url, "program=adintro&passes=30");
    await waitForState(page, "ended");
    const address = page.url();
    const clock = kClockInAddress.exec(address);
    assert.ok(clock !== null, `no clock in ${address}`);
    assert.match(address, /\?program=adintro&passes=30&clock=/);
    const first = await canvasPixels(page);
    await page.reload();
    await waitForState(page, "ended");
    assert.equal(page.url(), address, "the reload keeps the address");
    const again = await canvasPixels(page);
    assert.equal(differingPixels(first.data, again.data), 0, "a reload shows another frame");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("a clock given stays as it is, first parameter or not; a running intro writes its own",
       async () => {
    const cases = [
      { query: "clock=01:02:03.04&program=adintro&passes=0",
        wanted: "?clock=01:02:03.04&program=adintro&passes=0" },
      { query: "program=adintro&clock=23:59:59.99&passes=0",
        wanted: "?program=adintro&clock=23:59:59.99&passes=0" },
      { query: "program=adintro", wanted: /^\?program=adintro&clock=\d\d:\d\d:\d\d\.\d\d$/ },
    ];
    for (const c of cases) {
      const page = await openProgram(shared.browser, shared.site.url, c.query);
      await page.waitForFunction(() => window.tavik.clock !== null);
      const search = await page.evaluate(() => window.location.search);
      if (typeof c.wanted === "string") assert.equal(search, c.wanted, c.query);
      else assert.match(search, c.wanted, c.query);
      await page.close();
    }
  });

  test("a still is named from its clock and pass, and is the native still of that name",
       async () => {
    const held = await openProgram(shared.browser, shared.site.url,
                                   "program=adintro&clock=12:34:56.78&passes=30");
    await waitForState(held, "ended");
    assert.equal((await saveStill(held)).name, "adintro-123456.78-p30.png");
    await held.close();

    // a running intro: each still is the frame after the passes its name gives
    const folder = mkdtempSync(path.join(os.tmpdir(), "adintro-still-"));
    const page = await openProgram(shared.browser, shared.site.url,
                                   "program=adintro&clock=01:02:03.04");
    try {
      for (const passes of [10, 40]) {
        await page.waitForFunction((wanted) => window.tavik.module._tavik_intro_passes() >= wanted,
                                   passes);
        const still = await saveStill(page);
        const match = /^adintro-010203\.04-p(\d+)\.png$/.exec(still.name);
        assert.ok(match !== null, still.name);
        const native = path.join(folder, still.name);
        execFileSync(adintroBinary, ["--screenshot", native, "--passes", match[1],
                                     "--clock", "01:02:03.04"]);
        const wanted = await decodePng(page, readFileSync(native));
        const saved = await decodePng(page, still.bytes);
        assert.equal(differingPixels(saved.data, wanted.data), 0, `${still.name} differs`);
      }
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

// Presses Still: the download's name and bytes.
async function saveStill(page) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#still")]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

// The pictures of the site that the native programs make (platform/web/CMakeLists.txt).
const kPictures = [
  { file: "preview.png", program: adintroBinary,
    args: ["--passes", "300", "--clock", "12:34:56.78"] },
  { file: "poster-appgen.png", program: appgenBinary, args: ["--keys", "none.keys"] },
];

describe("what the page says of itself", { skip: missingBrowser() ?? false }, () => {
  const shared = siteAndBrowser();

  test("the about line links the source and the licence; the preview's tags", async () => {
    const page = await openChoice(shared);
    const about = await page.textContent("#about");
    assert.match(about, /art group of the BBS scene of the early 1990s/);
    assert.match(about, /recruitment kit/);
    const source = await page.getAttribute("#source-link", "href");
    assert.match(source, /^https?:\/\/\S+$/, "the source's address is written in at build time");
    const licence = await page.evaluate(async () => {
      const response = await fetch(document.getElementById("license-link").href);
      return { status: response.status, text: await response.text() };
    });
    assert.equal(licence.status, 200);
    assert.equal(licence.text, readFileSync(path.join(top, "LICENSE"), "utf8"));
    const tags = await page.evaluate(() => Object.fromEntries(
        [...document.querySelectorAll('meta[property^="og:"]')]
            .map((meta) => [meta.getAttribute("property"), meta.getAttribute("content")])));
    assert.match(tags["og:title"], /Tavik/);
    assert.match(tags["og:description"], /BBS scene/);
    assert.match(tags["og:image"], /(^|\/)preview\.png$/);
    const image = await page.evaluate(async (address) => {
      const response = await fetch(new URL(address, document.baseURI));
      const bitmap = await createImageBitmap(await response.blob());
      return { status: response.status, width: bitmap.width, height: bitmap.height };
    }, tags["og:image"]);
    assert.deepEqual(image, { status: 200, width: 320, height: 200 });
    await page.close();
  });

  test("the preview and the posters are the native programs' stills", async () => {
    const folder = mkdtempSync(path.join(os.tmpdir(), "tavik-posters-"));
    const page = await openChoice(shared);
    try {
      writeFileSync(path.join(folder, "none.keys"), "");
      for (const c of kPictures) {
        const kept = readFileSync(path.join(siteFolder, c.file));
        const made = path.join(folder, c.file);
        execFileSync(c.program, ["--screenshot", made, ...c.args], { cwd: folder });
        const wanted = await decodePng(page, readFileSync(made));
        const shown = await decodePng(page, kept);
        assert.equal(shown.width, wanted.width, c.file);
        assert.equal(differingPixels(shown.data, wanted.data), 0,
                     `${c.file} is not the native still: remake it with tools/readme-pictures.sh`);
      }
    } finally {
      await page.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test("the view shows the poster until the program's first frame", async () => {
    for (const program of ["appgen", "adintro"]) {
      const context = await shared.browser.newContext();
      const page = await context.newPage();
      let release;
      const held = new Promise((resolve) => { release = resolve; });
      await page.route(`**/${program}.js`, async (route) => {
        await held;
        await route.continue();
      });
      await page.goto(`${shared.site.url}?program=${program}`, { waitUntil: "domcontentloaded" });
      await page.waitForFunction(() => document.body.dataset.state === "loading");
      await page.waitForFunction(() => {
        const view = document.getElementById("view");
        return view.dataset.poster !== undefined &&
               getComputedStyle(view).backgroundImage !== "none";
      });
      await page.waitForTimeout(100); // the poster decoded and painted
      const painted = await decodePng(page, await paintedBox(page, "#view"));
      assert.ok(litShare(painted.data) > 0.05,
                `${program}: the box is black before the first frame`);
      release();
      await page.waitForFunction(() => window.tavik.firstScreenMs !== null);
      assert.equal(await page.evaluate(() => document.getElementById("view").dataset.poster),
                   undefined, `${program}: the poster stays after the first frame`);
      await context.close();
    }
  });
});

// The page without a program: it offers both.
async function openChoice(shared) {
  const page = await shared.browser.newPage();
  await page.goto(shared.site.url);
  return page;
}

// A PNG of what the window shows in the element's box. Taken through the browser's own
// protocol: Playwright's screenshot waits for the page's load, which a held module delays.
async function paintedBox(page, selector) {
  const box = await page.locator(selector).boundingBox();
  const session = await page.context().newCDPSession(page);
  const shot = await session.send("Page.captureScreenshot",
                                  { format: "png", clip: { ...box, scale: 1 } });
  await session.detach();
  return Buffer.from(shot.data, "base64");
}

// The share of pixels that are not black.
function litShare(rgba) {
  let lit = 0;
  for (let i = 0; i < rgba.length; i += 4) if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 0) ++lit;
  return lit / (rgba.length / 4);
}

const kBlockArt = /[\u2500-\u259F]/; // box drawing and block elements
const kGeneralFields = 20;

describe("screen readers", { skip: missingBrowser() ?? false }, () => {
  const shared = siteAndBrowser();

  test("the live region says what changed: a new page, the field typed in, the menu bar",
       async () => {
    const steps = [
      { keys: new Keys(), news: "Application Info. Application Filename: blank",
        text: /Application Filename:/ },
      { keys: new Keys().type("AB"), news: "Application Filename: AB" },
      { keys: new Keys().backspace(), news: "Application Filename: A" },
      { keys: new Keys().type(".APP").enter(),
        news: "General Questions, General Definitions. Alias: blank", text: /Real Name:/ },
      { keys: new Keys().type("Q"), news: "Alias: Q" },
      { keys: new Keys().enter(), news: "Real Name: blank" },
      { keys: new Keys().enter(kGeneralFields - 1), news: "Main Menu. Ansi Artist Application",
        text: /Leave Application Generator/ },
      { keys: new Keys().down(), news: "VGA Artist/Animator Application" },
      { keys: new Keys().up(), news: "Ansi Artist Application" },
    ];
    const page = await openProgram(shared.browser, shared.site.url, "program=appgen");
    for (const step of steps) {
      await step.keys.send(page);
      await page.waitForFunction((wanted) => document.getElementById("screen-news").textContent
                                                 === wanted, step.news, { timeout: 5000 })
          .catch(() => {});
      assert.equal(await page.textContent("#screen-news"), step.news);
      const text = await page.textContent("#screen-text");
      assert.doesNotMatch(text, kBlockArt, `block art in the text after "${step.news}"`);
      if (step.text) assert.match(text, step.text);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("the intro's text is the board's message, and the credit line at the end", async () => {
    const message = readFileSync(path.join(top, "adintro/assets/message.txt"), "latin1")
        .replace(/\s+/g, " ").trim();
    const page = await openProgram(shared.browser, shared.site.url, "program=adintro");
    await page.waitForFunction(() => window.tavik.module._tavik_intro_passes() >= 5);
    assert.equal(await page.textContent("#screen-text"), message);
    await page.keyboard.press("Escape");
    await waitForState(page, "ended");
    assert.equal((await page.textContent("#screen-text")).trim(),
                 "Art and Coding by: Quillfeather [TAVIK]");
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
