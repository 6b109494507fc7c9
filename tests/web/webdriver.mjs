// A WebDriver client in plain HTTP (node's fetch): the few commands the page's tests use,
// against WebKitGTK's WebKitWebDriver, which opens its MiniBrowser in automation mode. The
// browser needs a display: without one in DISPLAY the driver runs under a virtual X server
// (Xvfb) started here.
//
//   driver = await startWebKit();  session = await driver.newSession();
//   await session.go(url);  await session.run("return 1 + 1");  await session.press(["a"]);
import { spawn } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import net from "node:net";
import path from "node:path";

export const kWebKitDriver = process.env.TAVIK_WEBKIT_DRIVER || "/usr/bin/WebKitWebDriver";

// Debian's MiniBrowser (libwebkit2gtk-4.1-0) lives in the architecture's library folder.
function findMiniBrowser() {
  for (const folder of readdirSync("/usr/lib")) {
    const candidate = path.join("/usr/lib", folder, "webkit2gtk-4.1/MiniBrowser");
    if (existsSync(candidate)) return candidate;
  }
  return "/usr/lib/<architecture>/webkit2gtk-4.1/MiniBrowser";
}
export const kMiniBrowser = process.env.TAVIK_MINIBROWSER || findMiniBrowser();
const kXvfb = "/usr/bin/Xvfb";
const kStartMilliseconds = 15000;

// Named keys as WebDriver gives them: code points of its private-use table.
export const kWebDriverKeys = {
  Enter: "\uE007", Backspace: "\uE003", Escape: "\uE00C", Tab: "\uE004",
  ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015",
};

// Why WebKit cannot be driven here, or null.
export function missingWebKit() {
  for (const needed of [kWebKitDriver, kMiniBrowser]) {
    if (!existsSync(needed)) return `no ${needed} (Debian's webkit2gtk-driver)`;
  }
  if (!process.env.DISPLAY && !existsSync(kXvfb)) return `no DISPLAY and no ${kXvfb}`;
  return null;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function until(what, ready) {
  const deadline = Date.now() + kStartMilliseconds;
  for (;;) {
    if (await ready()) return;
    if (Date.now() > deadline) throw new Error(`${what} did not start`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Xvfb on a display number of its own choosing (-displayfd), or the display already given.
async function startDisplay() {
  if (process.env.DISPLAY) return { display: process.env.DISPLAY, stop: () => {} };
  const server = spawn(kXvfb, ["-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                       { stdio: ["ignore", "pipe", "ignore"] });
  const number = await new Promise((resolve, reject) => {
    let seen = "";
    server.stdout.on("data", (chunk) => {
      seen += chunk;
      if (seen.includes("\n")) resolve(seen.trim());
    });
    server.on("exit", (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  return { display: `:${number}`, stop: () => server.kill() };
}

class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  async command(method, route, body) {
    const response = await fetch(`${this.base}/session/${this.id}${route}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) {
      throw new Error(`WebDriver ${route}: ${answer.value?.error} ${answer.value?.message}`);
    }
    return answer.value;
  }

  go(url) {
    return this.command("POST", "/url", { url });
  }

  // The body of a function run in the page, with args as `arguments`; its answer.
  run(script, ...args) {
    return this.command("POST", "/execute/sync", { script, args });
  }

  // The same, but the script's last argument is a callback that takes the answer.
  runAsync(script, ...args) {
    return this.command("POST", "/execute/async", { script, args });
  }

  // Each key pressed and let go in turn, to the element that has the focus; one request per
  // key, so that the page handles each before the next comes.
  async press(keys) {
    for (const key of keys) {
      const value = kWebDriverKeys[key] ?? key;
      await this.command("POST", "/actions", {
        actions: [{ type: "key", id: "keyboard",
                    actions: [{ type: "keyDown", value }, { type: "keyUp", value }] }],
      });
    }
  }

  close() {
    return this.command("DELETE", "");
  }
}

// WebKitWebDriver on a free port of 127.0.0.1, with its display.
export async function startWebKit() {
  const display = await startDisplay();
  const port = await freePort();
  const driver = spawn(kWebKitDriver, [`--port=${port}`],
                       { stdio: "ignore", env: { ...process.env, DISPLAY: display.display } });
  const base = `http://127.0.0.1:${port}`;
  await until("WebKitWebDriver", () => fetch(`${base}/status`).then((r) => r.ok, () => false));
  return {
    async newSession() {
      const response = await fetch(`${base}/session`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ capabilities: { alwaysMatch: {
          "webkitgtk:browserOptions": { binary: kMiniBrowser, args: ["--automation"] },
        } } }),
      });
      const answer = await response.json();
      if (!response.ok) throw new Error(`no WebKit session: ${answer.value?.message}`);
      return new Session(base, answer.value.sessionId);
    },
    stop() {
      driver.kill();
      display.stop();
    },
  };
}
