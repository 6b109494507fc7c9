// What the page says of itself and to screen readers: the intro's address gets the clock it
// runs from, so that the link (and a reload) shows the same frame, and a still is named from
// that clock and its pass; the about line, the preview tags and the poster shown until the
// first frame; the screen as text without the block art and the live region's news while a
// visitor types a field and moves the menu bar.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  canvasPixels, differingPixels, missingBrowser, openProgram, siteAndBrowser, waitForState,
} from "./page.mjs";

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

  test("a still is named from its clock and pass", async () => {
    const page = await openProgram(shared.browser, shared.site.url,
                                   "program=adintro&clock=12:34:56.78&passes=30");
    await waitForState(page, "ended");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#still")]);
    assert.equal(download.suggestedFilename(), "adintro-123456.78-p30.png");
    await page.close();
  });
});
