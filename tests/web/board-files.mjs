// The board tests' files: the site's files, the example kit under kits/lantern, a hostile kit
// and the test's own logo (a PNG written here) and messages, served from one folder
// (board.test.mjs, engines.mjs).
import { mkdirSync, mkdtempSync, readdirSync, symlinkSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";

import { siteFolder } from "./page.mjs";

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const kLantern = path.join(top, "examples/kits/lantern");
export const kBoardMessage = "The Lantern BBS: call 555-0134 after ten.";

// A PNG of RGB rows (8 bits, no interlace), as small as node's zlib makes it.
function rgbPng(width, height, colourAt) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xFFFFFFFF;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([length, body, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc(height * (1 + 3 * width));
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) rows.set(colourAt(x, y), y * (1 + 3 * width) + 1 + 3 * x);
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]),
                        chunk("IHDR", header), chunk("IDAT", deflateSync(rows)),
                        chunk("IEND", Buffer.alloc(0))]);
}

// A lantern of two colours on black: bands, a frame and a diagonal.
function lanternColour(x, y) {
  if (x === y * 3 || y === 0 || y === 39) return [250, 200, 40];
  if (x > 100 && x < 220 && y > 10 && y < 30) return [180, 40, 20];
  return [0, 0, 0];
}

// The site's files, the example kit under kits/lantern, and the test's own board files,
// served from one folder.
export function servedFolder() {
  const folder = mkdtempSync(path.join(os.tmpdir(), "tavik-board-"));
  for (const name of readdirSync(siteFolder)) {
    symlinkSync(path.join(siteFolder, name), path.join(folder, name));
  }
  mkdirSync(path.join(folder, "kits/hostile"), { recursive: true });
  mkdirSync(path.join(folder, "board"));
  symlinkSync(kLantern, path.join(folder, "kits/lantern"));
  writeFileSync(path.join(folder, "kits/hostile/kit.toml"),
                "[file_name_page]\nfirst_row = 4\ncolumn = 19\nrow = = 8\n");
  writeFileSync(path.join(folder, "board/logo.png"), rgbPng(320, 40, lanternColour));
  writeFileSync(path.join(folder, "board/message.txt"), `${kBoardMessage}\n`);
  writeFileSync(path.join(folder, "board/hostile.txt"), "A bell \x07 rings here\n");
  return folder;
}
