// The page in each browser engine (engines.mjs): the whole appgen run's form, the intro's
// stills and the intro with a board's logo and message, the same checks in Chromium and in
// WebKitGTK.
import { rmSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { servedFolder } from "./board-files.mjs";
import { checkBoardIntroStill, checkIntroStills, checkWholeAppgenRun, engines } from "./engines.mjs";
import { serveSite } from "./page.mjs";

for (const engine of engines) {
  describe(`the page in ${engine.name}`, { skip: engine.missing() ?? false }, () => {
    let folder;
    let site;
    let browser;
    before(async () => {
      folder = servedFolder();
      site = await serveSite(folder);
      browser = await engine.start();
    });
    after(async () => {
      await browser?.stop();
      site?.stop();
      if (folder) rmSync(folder, { recursive: true, force: true });
    });

    test("a whole appgen run through all six sections offers the native run's form",
         () => checkWholeAppgenRun(browser, site.url));

    test("intro stills from a fixed clock are the native --screenshot, pixel for pixel",
         () => checkIntroStills(browser, site.url, engine.name));

    test("the intro with a board's PNG logo and message is the native still",
         () => checkBoardIntroStill(browser, site.url, folder, engine.name));
  });
}
