// The page under the strict content security policy that docs/archives.md gives servers:
// every page (the choice, appgen, the intro) loads, runs and logs nothing to the console.
// The site is served here, by a server that sends the policy with every answer. Chromium
// only: WebDriver gives no console.
//
// The single-file form (TAVIK_WEB_SINGLE_SITE, a site built with TAVIK_WEB_SINGLE_FILE=ON)
// is checked too where one has been built (tools/web-test.sh builds it in build/web-single),
// under the same policy.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import http from "node:http";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { launchBrowser, missingBrowser, siteFolder } from "./page.mjs";

export const kPagePolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
const kSingleFileSite = process.env.TAVIK_WEB_SINGLE_SITE ||
                        path.join(path.dirname(siteFolder), "../web-single/site");

const kTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".svg": "image/svg+xml", ".png": "image/png",
};

// The folder's files on a free port of 127.0.0.1, each answer with the policy.
function serveWithPolicy(folder, policy) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(folder, path.normalize(name === "/" ? "/index.html" : name));
    if (!file.startsWith(folder) || !existsSync(file)) {
      response.writeHead(404, { "content-security-policy": policy }).end();
      return;
    }
    response.writeHead(200, {
      "content-type": kTypes[path.extname(file)] ?? "application/octet-stream",
      "content-security-policy": policy,
    });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/index.html`,
                stop: () => server.close() });
    });
  });
}

// What the console and the page's errors said while the page at url came to state, and the
// state it came to.
async function consoleOf(browser, url, state) {
  const page = await (await browser.newContext()).newPage();
  const said = [];
  page.on("console", (message) => said.push(`${message.type()}: ${message.text()}`));
  page.on("pageerror", (error) => said.push(`error: ${error.message}`));
  await page.goto(url);
  await page.waitForFunction((wanted) => [wanted, "failed"].includes(document.body.dataset.state),
                             state, { timeout: 30000 }).catch(() => {});
  await page.waitForTimeout(300); // the icon and late messages
  const reached = await page.evaluate(() => document.body.dataset.state);
  await page.close();
  return { said, reached };
}

const kPages = [
  { query: "", state: "choosing" },
  { query: "?program=appgen", state: "running" },
  { query: "?program=adintro&clock=12:34:56.78&passes=5", state: "ended" },
];

async function checkSite(browser, folder, policy) {
  const site = await serveWithPolicy(folder, policy);
  try {
    for (const c of kPages) {
      const { said, reached } = await consoleOf(browser, site.url + c.query, c.state);
      assert.equal(reached, c.state, `index.html${c.query}`);
      assert.deepEqual(said, [], `index.html${c.query}`);
    }
  } finally {
    site.stop();
  }
}

function singleFileMissing() {
  return existsSync(path.join(kSingleFileSite, "appgen.js")) &&
         !existsSync(path.join(kSingleFileSite, "appgen.wasm"))
             ? null
             : `no single-file site at ${kSingleFileSite} (cmake -B build/web-single --preset web ` +
               "-DTAVIK_WEB_SINGLE_FILE=ON)";
}

describe("the page under a strict content security policy", { skip: missingBrowser() ?? false },
         () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(() => browser?.close());

  test("every page runs with an empty console", () => checkSite(browser, siteFolder, kPagePolicy));

  test("the single-file form runs with an empty console under the same policy",
       { skip: singleFileMissing() ?? false },
       () => checkSite(browser, kSingleFileSite, kPagePolicy));
});
