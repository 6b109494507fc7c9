// The page around the programs, tried as a visitor would at several window sizes, with touch
// and inside another site's frame: the controls stay where the pointer pressed them and the
// status line says only what holds now.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { missingBrowser, openProgram, siteAndBrowser, waitForState } from "./page.mjs";

const kClickTheScreen = "Click the screen to type.";

const statusText = (page) => page.textContent("#status");

async function boxes(page, selectors) {
  const found = [];
  for (const selector of selectors) found.push(await page.locator(selector).boundingBox());
  return found;
}

describe("the page around the programs", { skip: missingBrowser() ?? false }, () => {
  const shared = siteAndBrowser();
  const open = (query, options) => openProgram(shared.browser, shared.site.url, query, options);

  test("pressing a button moves no control, so the first click on Still saves the still",
       async () => {
    for (const viewport of [{ width: 1280, height: 800 }, { width: 1024, height: 600 }]) {
      const page = await open("program=adintro", { viewport });
      const controls = ["#fullscreen", "#still", "#view"];
      assert.equal(await statusText(page), "", "the screen has the keys");
      const before = await boxes(page, controls);
      const still = before[1];
      await page.mouse.move(still.x + still.width / 2, still.y + still.height / 2);
      await page.mouse.down();
      assert.equal(await statusText(page), kClickTheScreen, "the button took the focus");
      assert.deepEqual(await boxes(page, controls), before, `${viewport.width}: nothing moved`);
      const [download] = await Promise.all([page.waitForEvent("download", { timeout: 5000 }),
                                            page.mouse.up()]);
      assert.equal(download.suggestedFilename(), "adintro-still.png");
      await page.click("#view");
      assert.equal(await statusText(page), "");
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });

  test("the status says whether the keys reach the program, and nothing once it has ended",
       async () => {
    const page = await open("program=appgen",
                                   { hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 } });
    assert.equal(await statusText(page), "");
    await page.tap("#type-text");
    assert.equal(await statusText(page), "", "typing in the Type... field");
    await page.tap('#touch-keys button[data-code="ArrowDown"]');
    assert.equal(await statusText(page), "", "typing with the touch bar");
    await page.evaluate(() => document.activeElement.blur());
    assert.match(await statusText(page), /^Tap the screen/);
    await page.close();

    const intro = await open("program=adintro");
    await intro.keyboard.press("Escape");
    await waitForState(intro, "ended");
    await intro.evaluate(() => document.activeElement.blur());
    assert.equal(await statusText(intro), "", "an ended program takes no keys to be told of");
    assert.deepEqual(intro.errors, []);
    await intro.close();
  });
});
