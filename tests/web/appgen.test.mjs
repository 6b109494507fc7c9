// appgen in the page, driven as a visitor would with the keyboard: a whole run through all
// six sections whose downloaded form is the native headless run's, byte for byte; the names
// the page refuses; and the menu page's picture against the text renderer's.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import {
  Keys, canvasPixels, differingPixels, keepActual, kTextHeight, kTextWidth, launchBrowser,
  missingBrowser, openProgram, reference, referencePicture, screenText, serveSite, waitForState,
} from "./page.mjs";
import { kGeneralFields, wholeRun } from "./engines.mjs";

// Closes the page as a visitor closing the tab would; whether the page asked first.
async function closeAsks(page) {
  let asked = false;
  page.on("dialog", (dialog) => {
    asked = dialog.type() === "beforeunload";
    dialog.accept();
  });
  await page.close({ runBeforeUnload: true });
  await page.waitForEvent("close");
  return asked;
}

describe("appgen in the page", { skip: missingBrowser() ?? false }, () => {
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

  test("a whole run through all six sections downloads the native run's form", async () => {
    const keys = wholeRun("QUILL.APP", [3, 0, 5, 1, 4, 2]);
    const folder = mkdtempSync(path.join(os.tmpdir(), "appgen-web-"));
    try {
      assert.equal(reference("appgen-form", keys.native(), folder).trim(), "1");
      const native = readFileSync(path.join(folder, "QUILL.APP"));

      const page = await openProgram(browser, site.url, "program=appgen");
      await keys.send(page);
      await waitForState(page, "ended");
      assert.equal(await page.isHidden("#cursor"), true, "the cursor stays after the end");
      const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
      assert.equal(download.suggestedFilename(), "QUILL.APP");
      const downloaded = readFileSync(await download.path());
      assert.equal(downloaded.length, native.length);
      assert.ok(downloaded.equals(native), "the downloaded form differs from the native one");
      const shown = await page.textContent("#form-text");
      assert.match(shown, /^Alias: {5}g0 ok/m);
      assert.ok(!shown.includes("\r"), "CR LF is shown as a line end");
      assert.match((await screenText(page))[0], /Tavik Application Generator v\.30/);
      assert.deepEqual(page.errors, []);
      assert.equal(await closeAsks(page), false, "a finished run closes without asking");
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test("names that cannot be downloaded are refused, and a good name is taken after them",
       async () => {
    const kFolderPart = "a name here cannot have a folder part.";
    const cases = [
      { name: "FORMS/A.APP", reason: kFolderPart },
      { name: "/tmp/A.APP", reason: kFolderPart },
      { name: "..\\A.APP", reason: kFolderPart },
      { name: "C:A.APP", reason: kFolderPart },
      { name: "", reason: "no file name was typed." },
      { name: "..", reason: "a directory has that name." },
    ];
    const page = await openProgram(browser, site.url, "program=appgen");
    for (const c of cases) {
      const line = `Cannot create "${c.name}": ${c.reason}`;
      await new Keys().type(c.name).enter().send(page);
      await page.waitForFunction((wanted) => document.getElementById("screen-text").textContent
                                                 .split("\n")[22].trim() === wanted,
                                 line, { timeout: 5000 }).catch(() => {});
      assert.equal((await screenText(page))[22].trim(), line, c.name);
    }
    // The module has no file system: its files are a folder in memory, which holds nothing.
    const written = await page.evaluate(() => ({
      fileSystem: "FS" in window.tavik.module,
      savedLength: window.tavik.module._tavik_saved_form(),
    }));
    assert.deepEqual(written, { fileSystem: false, savedLength: -1 },
                     "nothing is written anywhere for a refused name");
    await new Keys().type("OK.APP").enter().send(page);
    await page.waitForFunction(() => !document.getElementById("screen-text").textContent
                                            .includes("Cannot create"));
    assert.match((await screenText(page)).join("\n"), /Alias:/);
    assert.deepEqual(page.errors, []);
    assert.equal(await closeAsks(page), true, "closing during a run asks first");
  });

  test("on a touch device the key bar and the text field feed the program", async () => {
    const page = await openProgram(browser, site.url, "program=appgen",
                                   { hasTouch: true, isMobile: true, viewport: { width: 800, height: 900 } });
    assert.equal(await page.isVisible("#touch-keys"), true);
    await page.tap("#type-text");
    await page.keyboard.insertText("TOUCH.APP"); // a phone's keyboard: input events, no codes
    await page.tap('#touch-keys button[data-code="Enter"]');
    await page.waitForFunction(() => document.getElementById("screen-text").textContent
                                         .includes("Alias:"));
    await page.tap("#type-text");
    await page.keyboard.insertText("Qx");
    await page.tap('#touch-keys button[data-code="Backspace"]');
    await page.waitForFunction(() => /Alias: +Q\b/.test(document.getElementById("screen-text")
                                                            .textContent), null, { timeout: 5000 })
        .catch(() => {});
    const alias = (await screenText(page)).find((row) => row.includes("Alias:"));
    assert.match(alias, /Alias: +Q(?!x)/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("the menu page is the text renderer's picture, scaled by whole factors for display",
       async () => {
    const keys = new Keys().type("MENU.APP").enter().enter(kGeneralFields);
    const expected = referencePicture("appgen-screen", keys.native(), "0");
    const page = await openProgram(browser, site.url, "program=appgen",
                                   { viewport: { width: 1600, height: 1000 } });
    await keys.send(page);
    await page.waitForFunction(() => document.getElementById("screen-text").textContent
                                         .includes("Leave Application Generator"));
    await page.waitForTimeout(100);
    const shown = await canvasPixels(page);
    assert.equal(shown.width, kTextWidth);
    assert.equal(shown.height, kTextHeight);
    const wrong = differingPixels(shown.data, expected);
    if (wrong > 0) assert.fail(`${wrong} pixels differ; see ${await keepActual(page, "appgen-menu")}`);

    // The view holds the picture at whole factors (nearest neighbour) and is shown at 4:3.
    const view = await canvasPixels(page, "view");
    const scaleX = view.width / kTextWidth;
    const scaleY = view.height / kTextHeight;
    assert.ok(Number.isInteger(scaleX) && Number.isInteger(scaleY) && scaleX * scaleY > 1,
              `view ${view.width}x${view.height}`);
    let mismatches = 0;
    for (let y = 0; y < view.height; y += 7) {
      for (let x = 0; x < view.width; x += 5) {
        const source = (Math.floor(y / scaleY) * kTextWidth + Math.floor(x / scaleX)) * 4;
        const target = (y * view.width + x) * 4;
        if (view.data.readUInt32LE(target) !== expected.readUInt32LE(source)) ++mismatches;
      }
    }
    assert.equal(mismatches, 0, "the view is the picture scaled by whole factors");
    const box = await page.locator("#view").boundingBox();
    assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `shown ${box.width}x${box.height}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
