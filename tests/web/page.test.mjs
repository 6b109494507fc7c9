// The page around the programs, tried as a visitor would at several window sizes, with touch
// and inside another site's frame: the controls stay where the pointer pressed them and the
// status line says only what holds now; composed text arrives once, the touch bar fits both
// orientations, Tab leaves the screen.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { describe, test } from "node:test";

import {
  Keys, appgenBinary, missingBrowser, openProgram, screenText, serveSite, siteAndBrowser,
  siteFolder, waitForState,
} from "./page.mjs";

const kClickTheScreen = "Click the screen to type.";
const kGeneralFields = 20;
const kLeaveItem = 6;

// The shortest whole run: a name, the general page left blank, then leave and save.
const shortRun = (name) => new Keys().type(name).enter().enter(kGeneralFields).down(kLeaveItem)
    .enter().type("x");

async function inWindow(page, selector) {
  return page.evaluate((wanted) => {
    const box = document.querySelector(wanted).getBoundingClientRect();
    return box.top >= 0 && box.bottom <= window.innerHeight && box.width > 0;
  }, selector);
}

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

  test("an input method's composition types each character once", async () => {
    const page = await open("program=appgen",
                            { hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 } });
    await page.tap("#type-text");
    const session = await page.context().newCDPSession(page);
    for (const word of ["qu", "ill"]) {
      for (let length = 1; length <= word.length; ++length) {
        const text = word.slice(0, length);
        await session.send("Input.imeSetComposition", { text, selectionStart: length,
                                                          selectionEnd: length });
      }
      await session.send("Input.insertText", { text: word });
    }
    await page.waitForFunction(() => document.getElementById("screen-text").textContent
                                         .includes("quill"), null, { timeout: 5000 }).catch(() => {});
    const row = (await screenText(page)).find((line) => line.includes("qu")) ?? "";
    assert.match(row, /quill/);
    assert.doesNotMatch(row, /q[^q]*q/, "nothing typed twice");
    assert.equal(await page.inputValue("#typing"), "");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("the touch bar and the Type... field are in the window in both orientations", async () => {
    for (const viewport of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
      const page = await open("program=appgen", { hasTouch: true, isMobile: true, viewport });
      const seen = `${viewport.width}x${viewport.height}`;
      const inside = await page.evaluate(() => {
        const outside = [];
        for (const element of document.querySelectorAll("#view, #touch-keys button, #typing")) {
          const box = element.getBoundingClientRect();
          if (box.top < 0 || box.left < 0 || box.bottom > window.innerHeight ||
              box.right > window.innerWidth) outside.push(element.id || element.textContent);
        }
        return outside;
      });
      assert.deepEqual(inside, [], `${seen}: outside the window`);
      await page.tap("#type-text");
      await page.keyboard.insertText("TOUCH.APP");
      await page.tap('#touch-keys button[data-code="Enter"]');
      await page.waitForFunction(() => document.getElementById("screen-text").textContent
                                           .includes("Alias:"), null, { timeout: 5000 });
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });

  test("Tab and Shift+Tab leave the screen, which shows a ring while it has the keys",
       async () => {
    const page = await open("program=appgen", { viewport: { width: 1280, height: 800 } });
    const focused = () => page.evaluate(() => document.activeElement.id);
    const ring = () => page.evaluate(() => {
      const style = getComputedStyle(document.getElementById("view"));
      return style.outlineStyle === "none" ? "none" : `${style.outlineStyle} ${style.outlineWidth}`;
    });
    assert.equal(await focused(), "view");
    assert.equal(await ring(), "solid 2px");
    await new Keys().type("AB").send(page);
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "fullscreen");
    assert.equal(await ring(), "none", "no ring once it has lost the keys");
    await page.focus("#view");
    await page.keyboard.press("Shift+Tab");
    assert.equal(await focused(), "tab-adintro");
    await page.focus("#view");
    await new Keys().type("C").send(page);
    await page.waitForFunction(() => document.getElementById("screen-text").textContent
                                         .includes("ABC"), null, { timeout: 5000 }).catch(() => {});
    assert.ok((await screenText(page)).some((row) => row.includes("ABC")), "Tab typed nothing");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("the end of a run: the download in view, the name on the screen, copy and run again",
       async () => {
    const page = await open("program=appgen", { viewport: { width: 1280, height: 800 },
                                                 permissions: ["clipboard-read", "clipboard-write"] });
    await shortRun("VISITOR.APP").send(page);
    await waitForState(page, "ended");
    assert.equal(await inWindow(page, "#download"), true, "the download is in view");
    assert.equal(await page.textContent("#download"), "Download VISITOR.APP");
    assert.ok((await screenText(page)).includes("Saved as VISITOR.APP"), "no folder on the screen");

    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    const read = execFileSync(appgenBinary, ["--read", await download.path()], { encoding: "utf8" });
    await page.click("#copy-text");
    await page.waitForFunction(() => document.getElementById("copied").textContent !== "");
    assert.equal(await page.textContent("#copied"), "Copied.");
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, read, "the copy is what appgen --read prints");

    await page.click("#run-again");
    await page.waitForFunction(() => document.body.dataset.state === "running" &&
                                     document.getElementById("screen-text").textContent !== "");
    assert.equal(await page.isVisible("#form"), false);
    assert.equal(await page.isVisible("#run-again"), false);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("opened from a file, the page says to use the single-file build or a server, and keeps saying it",
       async () => {
    const file = pathToFileURL(path.join(siteFolder, "index.html")).href;
    const page = await openProgram(shared.browser, file, "program=appgen");
    await waitForState(page, "failed");
    const message = await statusText(page);
    assert.match(message, /opened from a file/);
    assert.match(message, /single-file build/);
    assert.match(message, /web server/);
    await page.click("#view");
    await page.click("#fullscreen");
    await page.mouse.click(5, 5);
    assert.equal(await statusText(page), message, "a click leaves the message");
    await page.close();
  });

  test("in another site's frame the page takes no focus on load, and Full screen is offered " +
       "only where the frame allows it", async () => {
    const frames = [{ name: "allowed", allow: "fullscreen", button: true },
                    { name: "plain", allow: "", button: false }];
    const iframes = frames.map((f) => `<iframe name="${f.name}" allow="${f.allow}" width="800" ` +
                               `height="680" src="${shared.site.url}?program=appgen"></iframe>`);
    // the other site: another origin (its own port) on this machine
    const folder = mkdtempSync(path.join(os.tmpdir(), "tavik-host-"));
    writeFileSync(path.join(folder, "index.html"),
                  `<!DOCTYPE html><input id="search" autofocus>${iframes.join("")}`);
    const other = await serveSite(folder);
    const context = await shared.browser.newContext();
    const page = await context.newPage();
    await page.goto(other.url);
    for (const f of frames) {
      const frame = page.frame({ name: f.name });
      // polled by time: a frame out of view gets no animation frames
      await frame.waitForFunction(() => document.body.dataset.state === "running" &&
                                        document.getElementById("screen-text").textContent !== "",
                                  null, { polling: 50 });
    }
    assert.equal(await page.evaluate(() => document.activeElement.id), "search",
                 "the host page keeps its focus");
    for (const f of frames) {
      const frame = page.frame({ name: f.name });
      assert.equal(await frame.isVisible("#fullscreen"), f.button, `${f.name}: Full screen`);
      assert.equal(await frame.textContent("#status"), kClickTheScreen, f.name);
    }
    const allowed = page.frame({ name: "allowed" });
    await allowed.click("#view");
    assert.equal(await allowed.textContent("#status"), "");
    await context.close();
    other.stop();
    rmSync(folder, { recursive: true, force: true });
  });
});
