// A board's own kit, logo and message in the page: ?kit= of the example kit runs a whole
// application whose download is the native appgen --kit run's form, byte for byte;
// ?logo=&message= give the still of adintro --screenshot --logo --message; a hostile kit and
// a hostile message show the native programs' refusals and start nothing; an address off the
// site is refused before any module loads; and a plain visit loads neither tavik-board.js nor
// a board module.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { kBoardMessage, kLantern, servedFolder } from "./board-files.mjs";

import {
  Keys, adintroBinary, appgenBinary, canvasPixels, decodePng, differingPixels, kFrameHeight,
  kFrameWidth, keepActual, launchBrowser, missingBrowser, openProgram, serveSite,
  waitForState,
} from "./page.mjs";

// Terminal bytes of the keys the native run reads from --keys.
const kTerminalEnter = "\r";
const kTerminalDown = "\x1b[B";

// What the native program prints on stderr, run in the served folder on the same paths.
function nativeRefusal(binary, args, folder) {
  const run = spawnSync(binary, args, { cwd: folder, encoding: "utf8" });
  assert.equal(run.status, 2, `${binary} ${args.join(" ")} took what it should refuse`);
  return run.stderr.trim();
}

// The lantern kit's whole run: the form's name, the five general fields, both sections from
// the menu (the bar back on the first item after each), then Leave and a key for the banner.
function lanternRun(name) {
  const keys = new Keys().type(name).enter();
  for (let field = 0; field < 5; ++field) keys.type(`g${field} lit`).enter();
  keys.enter();
  for (const answer of ["Lantern", "Searchlight", "4"]) keys.type(answer).enter();
  keys.down(1).enter();
  for (const answer of ["TheDraw", "Tavik, Wick", "ansi"]) keys.type(answer).enter();
  return keys.down(2).enter().type("x");
}

function terminalBytes(keys) {
  const named = { Enter: kTerminalEnter, ArrowDown: kTerminalDown };
  return keys.list.map((key) => (key.press.length === 1 ? key.press : named[key.press])).join("");
}

// ---- Tests -------------------------------------------------------------------------------

describe("a board's kit, logo and message in the page", { skip: missingBrowser() ?? false }, () => {
  let folder;
  let site;
  let browser;
  before(async () => {
    folder = servedFolder();
    site = await serveSite(folder);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    site?.stop();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  test("?kit= of the example kit runs a whole application with the native run's form", async () => {
    const keys = lanternRun("LAMP.APP");
    const native = mkdtempSync(path.join(os.tmpdir(), "appgen-kit-"));
    try {
      writeFileSync(path.join(native, "keys"), terminalBytes(keys), "latin1");
      execFileSync(appgenBinary, [`--kit=${kLantern}`, "--screenshot=last.png", "--keys=keys"],
                   { cwd: native });
      const expected = readFileSync(path.join(native, "LAMP.APP"));
      const page = await openProgram(browser, site.url, "program=appgen&kit=kits/lantern/");
      assert.equal(await page.evaluate(() => document.body.dataset.state), "running");
      await keys.send(page);
      await waitForState(page, "ended");
      const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
      assert.equal(download.suggestedFilename(), "LAMP.APP");
      const downloaded = readFileSync(await download.path());
      assert.ok(downloaded.equals(expected), "the downloaded form differs from the native one");
      assert.match(await page.textContent("#form-text"), /=== The Lantern BBS ===/);
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      rmSync(native, { recursive: true, force: true });
    }
  });

  test("?logo=&message= give the native --logo --message still", async () => {
    const still = path.join(folder, "still.png");
    execFileSync(adintroBinary, ["--screenshot", still, "--passes", "40", "--clock", "12:34:56.78",
                                 "--logo", "board/logo.png", "--message", "board/message.txt"],
                 { cwd: folder });
    const page = await openProgram(browser, site.url, "program=adintro&clock=12:34:56.78" +
                                   "&passes=40&logo=board/logo.png&message=board/message.txt");
    await waitForState(page, "ended");
    const expected = await decodePng(page, readFileSync(still));
    const shown = await canvasPixels(page);
    assert.deepEqual([shown.width, shown.height], [kFrameWidth, kFrameHeight]);
    const wrong = differingPixels(shown.data, expected.data);
    if (wrong > 0) {
      assert.fail(`${wrong} pixels differ; see ${await keepActual(page, "adintro-board-40")}`);
    }
    assert.equal(await page.textContent("#screen-text"), kBoardMessage);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("a hostile kit or message shows the native refusal and starts nothing", async () => {
    const cases = [
      { query: "program=appgen&kit=kits/hostile",
        native: () => nativeRefusal(appgenBinary, ["--kit=kits/hostile", "--screenshot=x.png",
                                                   "--keys=/dev/null"], folder) },
      { query: "program=adintro&message=board/hostile.txt",
        native: () => nativeRefusal(adintroBinary, ["--message", "board/hostile.txt",
                                                    "--screenshot", "x.png"], folder) },
      { query: "program=adintro&logo=board/message.txt",
        native: () => nativeRefusal(adintroBinary, ["--logo", "board/message.txt",
                                                    "--screenshot", "x.png"], folder) },
      { query: "program=adintro&logo=board/missing.png",
        native: () => nativeRefusal(adintroBinary, ["--logo", "board/missing.png",
                                                    "--screenshot", "x.png"], folder) },
    ];
    for (const c of cases) {
      const page = await openProgram(browser, site.url, c.query);
      assert.equal(await page.evaluate(() => document.body.dataset.state), "failed", c.query);
      assert.equal(await page.textContent("#status"), c.native(), c.query);
      assert.equal(await page.evaluate(() => window.tavik.firstScreenMs), null,
                   `${c.query}: the program drew a screen`);
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });

  test("an absolute or another site's address is refused before anything loads", async () => {
    const cases = [
      ["program=appgen&kit=http://127.0.0.1:1/kit", /^kit=http:\/\/127\.0\.0\.1:1\/kit: an absolute address/],
      ["program=appgen&kit=//example.org/kit", /^kit=\/\/example\.org\/kit: another site's address/],
      ["program=adintro&logo=data:image/png;base64,AAAA", /^logo=data:image\/png;base64,AAAA: an absolute address/],
      ["program=adintro&message=javascript:alert(1)", /an absolute address/],
      ["program=adintro&message=%5C%5Cexample.org%5Cm.txt", /another site's address/],
    ];
    for (const [query, refusal] of cases) {
      const page = await openProgram(browser, site.url, query);
      assert.equal(await page.evaluate(() => document.body.dataset.state), "failed", query);
      assert.match(await page.textContent("#status"), refusal);
      const scripts = await page.evaluate(() =>
        [...document.scripts].map((script) => new URL(script.src, location.href).pathname));
      assert.deepEqual(scripts.sort(), ["/tavik-board.js", "/tavik.js"], `${query}: a module was loaded`);
      await page.close();
    }
  });

  test("a plain visit loads neither board module", async () => {
    for (const program of ["appgen", "adintro"]) {
      const context = await browser.newContext();
      const page = await context.newPage();
      const loaded = [];
      page.on("request", (request) => loaded.push(new URL(request.url()).pathname));
      await page.goto(`${site.url}?program=${program}&clock=12:34:56.78&passes=5`);
      await page.waitForFunction(() => ["running", "ended"].includes(document.body.dataset.state));
      assert.ok(loaded.includes(`/${program}.wasm`), `${program}: ${loaded.join(" ")}`);
      const board = loaded.filter((name) => /tavik-board|appgen_kit|adintro_board/.test(name));
      assert.deepEqual(board, [], `${program} loaded ${board.join(" ")}`);
      await context.close();
    }
  });
});
