// Remakes the README's picture of the web page: the built site (tools/web-test.sh builds it)
// in headless Chromium, appgen on its main menu, the whole page as a visitor sees it.
// Writes docs/web-page.png.
//
//   node tools/web-picture.mjs
import path from "node:path";
import { fileURLToPath } from "node:url";

import { Keys, launchBrowser, openProgram, serveSite } from "../tests/web/page.mjs";

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const kGeneralFields = 20;

const site = await serveSite();
const browser = await launchBrowser();
try {
  const page = await openProgram(browser, site.url, "program=appgen",
                                 { viewport: { width: 1024, height: 760 } });
  await new Keys().type("QUILL.APP").enter().enter(kGeneralFields).down(2).send(page);
  await page.waitForFunction(() => document.getElementById("screen-text").textContent
                                       .includes("Leave Application Generator"));
  await page.waitForTimeout(200);
  await page.screenshot({ path: path.join(top, "docs/web-page.png") });
  console.log("wrote docs/web-page.png");
} finally {
  await browser.close();
  site.stop();
}
