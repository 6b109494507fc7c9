// appgen's page while it waits for a key: the canvas holds the screen without the cursor and
// stays as it is; the cursor is an element over the view that blinks by a CSS animation at
// the VGA's rate, with no timer and no animation frame of the page. Where it stands and its
// colour make, drawn into the canvas, the text renderer's picture; it follows the cursor and
// leaves with it.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  Keys, canvasPixels, differingPixels, keepActual, missingBrowser, openProgram,
  pictureWithCursor, referencePicture, screenText, shownCursor, siteAndBrowser, waitForState,
} from "./page.mjs";
import { kGeneralFields } from "./engines.mjs";

const kCellWidth = 9;
const kCellHeight = 16;
const kCursorFirstRow = 13;
const kCursorRows = 2; // glyph rows 13-14 of its cell
const kWatchMilliseconds = 1200; // more than five turns of the blink (16 retraces, 228 ms)
const kBlinkCycleMilliseconds = 32000 / 70.0863; // 16 retraces on, 16 off
const kCursorOn = "0"; // retraces: the native renderer's cursor shows from 0 to 15
const kCursorOff = "16";

// The text cursor's cell in the module, row * 80 + column, or -1.
const moduleCursor = (page) => page.evaluate(() => window.tavik.module._tavik_text_cursor());

describe("appgen's page while it waits", { skip: missingBrowser() ?? false }, () => {
  const shared = siteAndBrowser();

  test("the canvas stays still while the cursor blinks by its animation, with no timer " +
       "and no animation frame", async () => {
    const context = await shared.browser.newContext();
    await context.addInitScript(() => {
      window.tavikAsked = { frames: 0, timers: 0 };
      const ask = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (callback) => {
        ++window.tavikAsked.frames;
        return ask(callback);
      };
      const setTimer = window.setTimeout.bind(window);
      window.setTimeout = (...rest) => {
        ++window.tavikAsked.timers;
        return setTimer(...rest);
      };
    });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(`${shared.site.url}?program=appgen`);
    await page.waitForFunction(() => document.body.dataset.state === "running");
    // sampled from here, so that the page runs no timer of the test's
    const sample = () => page.evaluate(() => {
      const canvas = document.getElementById("screen");
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let hash = 0;
      for (let i = 0; i < data.length; ++i) hash = (hash * 31 + data[i]) | 0;
      const cursor = document.getElementById("cursor");
      return { hash, opacity: getComputedStyle(cursor).opacity, asked: { ...window.tavikAsked },
               animations: cursor.getAnimations().map((animation) => ({
                 name: animation.animationName, state: animation.playState,
                 duration: animation.effect.getTiming().duration })) };
    });
    const samples = [await sample()];
    for (const end = Date.now() + kWatchMilliseconds; Date.now() < end;) {
      await new Promise((resolve) => setTimeout(resolve, 30));
      samples.push(await sample());
    }
    const first = samples[0];
    const last = samples[samples.length - 1];
    let turns = 0;
    for (let i = 1; i < samples.length; ++i) if (samples[i].opacity !== samples[i - 1].opacity) ++turns;
    const seen = {
      changedPictures: samples.filter((one) => one.hash !== first.hash).length, turns,
      opacities: [...new Set(samples.map((one) => one.opacity))].sort(),
      animations: last.animations,
      frames: last.asked.frames - first.asked.frames, timers: last.asked.timers - first.asked.timers,
    };
    assert.equal(seen.changedPictures, 0, "the canvas changed while appgen waited");
    assert.deepEqual(seen.opacities, ["0", "1"]);
    assert.ok(seen.turns >= 4, `the cursor turned ${seen.turns} times`);
    assert.equal(seen.animations.length, 1);
    assert.equal(seen.animations[0].name, "cursor-blink");
    assert.equal(seen.animations[0].state, "running");
    assert.ok(Math.abs(seen.animations[0].duration - kBlinkCycleMilliseconds) < 0.01,
              `a blink cycle of ${seen.animations[0].duration} ms`);
    assert.equal(seen.frames, 0, "animation frames asked for while waiting");
    assert.equal(seen.timers, 0, "timers set while waiting");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("the cursor over the canvas is the renderer's cursor; it follows the cursor, and " +
       "hides with it", async () => {
    const page = await openProgram(shared.browser, shared.site.url, "program=appgen",
                                   { viewport: { width: 1600, height: 1000 } });
    const typed = new Keys().type("CURSOR");
    await typed.send(page);
    await page.waitForFunction(() => document.getElementById("screen-text").textContent
                                         .includes("CURSOR"));
    // the canvas alone is the picture in the blink's off half, with the element on
    const bare = await canvasPixels(page);
    let wrong = differingPixels(bare.data, referencePicture("appgen-screen", typed.native(),
                                                            kCursorOff));
    if (wrong > 0) assert.fail(`${wrong} pixels differ; see ${await keepActual(page, "idle-off")}`);
    const withCursor = await pictureWithCursor(page);
    wrong = differingPixels(withCursor.data, referencePicture("appgen-screen", typed.native(),
                                                              kCursorOn));
    assert.equal(wrong, 0, `${wrong} pixels differ with the cursor drawn in`);

    // a key moves it one cell on, in the module's cell
    const before = await shownCursor(page);
    await new Keys().type("S").send(page);
    await page.waitForFunction(() => document.getElementById("screen-text").textContent
                                         .includes("CURSORS"));
    const after = await shownCursor(page);
    const cell = await moduleCursor(page);
    assert.deepEqual([after.x - before.x, after.y], [kCellWidth, before.y]);
    assert.deepEqual([after.x, after.y, after.width, after.height],
                     [(cell % 80) * kCellWidth, Math.floor(cell / 80) * kCellHeight + kCursorFirstRow,
                      kCellWidth, kCursorRows]);

    // the name taken, the next page; the menu has no cursor, and neither has the element
    await new Keys().enter().send(page);
    await page.waitForFunction(() => document.getElementById("screen-text").textContent
                                         .includes("Alias:"));
    assert.notEqual(await shownCursor(page), null, "the cursor in the first field");
    await new Keys().enter(kGeneralFields).send(page);
    await page.waitForFunction(() => document.getElementById("screen-text").textContent
                                         .includes("Leave Application Generator"));
    assert.equal(await moduleCursor(page), -1);
    assert.equal(await shownCursor(page), null, "the cursor is shown while it is hidden");
    assert.match((await screenText(page)).join("\n"), /Leave Application Generator/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
