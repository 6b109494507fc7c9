// The page in each browser engine (engines.mjs): the whole appgen run's form and the intro's
// stills, the same checks in Chromium and in WebKitGTK.
import { after, before, describe, test } from "node:test";

import { checkIntroStills, checkWholeAppgenRun, engines } from "./engines.mjs";
import { serveSite } from "./page.mjs";

for (const engine of engines) {
  describe(`the page in ${engine.name}`, { skip: engine.missing() ?? false }, () => {
    let site;
    let browser;
    before(async () => {
      site = await serveSite();
      browser = await engine.start();
    });
    after(async () => {
      await browser?.stop();
      site?.stop();
    });

    test("a whole appgen run through all six sections offers the native run's form",
         () => checkWholeAppgenRun(browser, site.url));

    test("intro stills from a fixed clock are the native --screenshot, pixel for pixel",
         () => checkIntroStills(browser, site.url, engine.name));
  });
}
