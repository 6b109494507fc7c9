// The intro in the page: a still from a fixed clock and pass count (the page's address) is
// the native --screenshot pixel for pixel, and Escape leaves the credit line on the text
// screen as the native run leaves it; at 60 and 144 animation frames a second the scroller
// moves one pixel a retrace, as the VGA showed it.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import {
  adintroBinary, canvasPixels, decodePng, differingPixels, driveFrames, keepActual, kFrameHeight,
  kFrameWidth, launchBrowser, missingBrowser, openProgram, openWithDrivenFrames, referencePicture,
  screenText, scrollerFigures, serveSite, waitForState,
} from "./page.mjs";

const kCursorOff = "16"; // retraces: the cursor's blink is off from 16 to 31

describe("adintro in the page", { skip: missingBrowser() ?? false }, () => {
  let site;
  let browser;
  before(async () => {
    site = await serveSite();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    site?.stop();
  });

  test("a still from a fixed clock is the native --screenshot, pixel for pixel", async () => {
    const cases = [
      { clock: "12:34:56.78", passes: 40 },
      { clock: "00:00:00.00", passes: 0 },
    ];
    const folder = mkdtempSync(path.join(os.tmpdir(), "adintro-web-"));
    try {
      for (const c of cases) {
        const still = path.join(folder, "still.png");
        execFileSync(adintroBinary, ["--screenshot", still, "--passes", String(c.passes),
                                     "--clock", c.clock]);
        const page = await openProgram(browser, site.url,
                                       `program=adintro&clock=${c.clock}&passes=${c.passes}`);
        await waitForState(page, "ended");
        const expected = await decodePng(page, readFileSync(still));
        const shown = await canvasPixels(page);
        assert.equal(shown.width, kFrameWidth);
        assert.equal(shown.height, kFrameHeight);
        assert.equal(expected.width, kFrameWidth);
        const wrong = differingPixels(shown.data, expected.data);
        if (wrong > 0) {
          assert.fail(`${c.clock} after ${c.passes} passes: ${wrong} pixels differ; see ` +
                      await keepActual(page, `adintro-${c.passes}`));
        }
        const passes = await page.evaluate(() => window.tavik.module._tavik_intro_passes());
        assert.equal(passes, c.passes, "the frame is held after the passes asked for");
        assert.deepEqual(page.errors, []);
        await page.close();
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test("each animation frame shows the latest retrace: the scroller moves a pixel a retrace",
       async () => {
    // 10 s of frames; a frame holds the retraces due since the last (70.0863 Hz)
    const cases = [
      { hertz: 60, stillShare: 0.02, steps: ["1", "2"] },
      { hertz: 144, stillShare: 0.6, steps: ["0", "1"] },
      { hertz: 30, stillShare: 0, steps: ["2", "3"] },
    ];
    for (const c of cases) {
      const page = await openWithDrivenFrames(browser, site.url, "program=adintro");
      const figures = scrollerFigures(await driveFrames(page, c.hertz, c.hertz * 10), 10);
      const seen = `${c.hertz} Hz: ${JSON.stringify(figures)}`;
      assert.equal(figures.unmatched, 0, seen);
      assert.ok(figures.stillShare <= c.stillShare, seen);
      assert.deepEqual(Object.keys(figures.bySize).sort(), c.steps, seen);
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });

  test("Escape leaves the credit line on the text screen", async () => {
    const page = await openProgram(browser, site.url, "program=adintro");
    await page.waitForFunction(() => window.tavik.module._tavik_intro_passes() >= 10);
    await page.keyboard.press("Escape");
    await waitForState(page, "ended");
    const rows = await screenText(page);
    assert.equal(rows[0], "Art and Coding by: Quillfeather [TAVIK]");
    assert.ok(rows.slice(1).every((row) => row === ""), "nothing else is on the screen");
    // the cursor blinks below the line: the picture is the renderer's in one of its phases
    const shown = await canvasPixels(page);
    const wrong = Math.min(differingPixels(shown.data, referencePicture("intro-credit", "0")),
                           differingPixels(shown.data, referencePicture("intro-credit", kCursorOff)));
    if (wrong > 0) assert.fail(`${wrong} pixels differ; see ${await keepActual(page, "adintro-credit")}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
