// appgen's page while it waits for a key: the cursor goes on blinking (the page's timer shows
// each turn without waking the program), and the page asks for no animation frames.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { missingBrowser, siteAndBrowser } from "./page.mjs";

const kCellWidth = 9;
const kCursorRows = 2; // glyph rows 13-14 of its cell
const kWatchMilliseconds = 1200; // more than four turns of the blink (16 retraces, 228 ms)

describe("appgen's page while it waits", { skip: missingBrowser() ?? false }, () => {
  const shared = siteAndBrowser();

  test("the cursor blinks in its cell alone, with no animation frame asked for", async () => {
    const context = await shared.browser.newContext();
    await context.addInitScript(() => {
      window.tavikFramesAsked = 0;
      const ask = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (callback) => {
        ++window.tavikFramesAsked;
        return ask(callback);
      };
    });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(`${shared.site.url}?program=appgen`);
    await page.waitForFunction(() => document.body.dataset.state === "running");
    const seen = await page.evaluate(async (watchMs) => {
      const canvas = document.getElementById("screen");
      const context = canvas.getContext("2d");
      const pictures = [];
      const text = document.getElementById("screen-text").textContent;
      const frames = window.tavikFramesAsked;
      for (const end = performance.now() + watchMs; performance.now() < end;) {
        pictures.push(new Uint32Array(context.getImageData(0, 0, canvas.width, canvas.height)
                                          .data.buffer));
        await new Promise((resolve) => setTimeout(resolve, 40));
      }
      // the box holding every pixel that ever differed from the first picture
      let left = canvas.width, top = canvas.height, right = -1, bottom = -1, turns = 0;
      for (let i = 1; i < pictures.length; ++i) {
        let differs = false;
        for (let p = 0; p < pictures[i].length; ++p) {
          if (pictures[i][p] !== pictures[i - 1][p]) differs = true;
          if (pictures[i][p] === pictures[0][p]) continue;
          const x = p % canvas.width;
          const y = Math.floor(p / canvas.width);
          left = Math.min(left, x); right = Math.max(right, x);
          top = Math.min(top, y); bottom = Math.max(bottom, y);
        }
        if (differs) ++turns;
      }
      return { turns, box: [left, top, right - left + 1, bottom - top + 1],
               textKept: document.getElementById("screen-text").textContent === text,
               framesAsked: window.tavikFramesAsked - frames };
    }, kWatchMilliseconds);
    assert.ok(seen.turns >= 4, `the blink turned ${seen.turns} times`);
    assert.deepEqual(seen.box.slice(2), [kCellWidth, kCursorRows], `changed: ${seen.box}`);
    assert.equal(seen.textKept, true, "the screen's text stays as it was");
    assert.equal(seen.framesAsked, 0, "animation frames asked for while waiting");
    assert.deepEqual(errors, []);
    await context.close();
  });
});
