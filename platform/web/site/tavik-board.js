// A board's own kit, logo and message for the page (tavik.js loads this script only for such
// an address):
//
//   index.html?program=appgen&kit=FOLDER
//   index.html?program=adintro[&logo=FILE][&message=FILE]
//
// FOLDER and FILE are addresses relative to the page on its own site. The program's second
// module (appgen_kit, adintro_board) holds the readers the native programs use; this script
// fetches the files, puts their bytes into the module's memory and has the readers take them,
// and the program starts only when they do. A refusal is thrown as the native program prints
// it, and tavik.js shows it and starts nothing.
"use strict";

(() => {
  // ?kit=FOLDER (appgen), ?logo=FILE and ?message=FILE (adintro): addresses relative to the
  // page on its own site. They load the program's second module (appgen_kit, adintro_board),
  // which holds the readers the native programs use; the page fetches the files, puts their
  // bytes into the module's memory, and the program starts only when the reader takes them. A
  // refusal is shown as the native program prints it, and nothing starts.

  const kBoardModules = { appgen: "appgen_kit", adintro: "adintro_board" };

  // What the page shows as the program's refusal (tavik.js tells it by .refusal).
  class Refusal extends Error {
    constructor(message) {
      super(message);
      this.refusal = true;
    }
  }

  // The address of a file or folder of this site; a scheme (http:, data:, javascript:...), a
  // network path (//host) or a backslash is refused, as is anything that lands elsewhere.
  function siteAddress(name, text) {
    const refused = (why) => new Refusal(`${name}=${text}: ${why}`);
    if (text === "") throw refused("an empty address");
    if (/^[a-z][a-z0-9+.-]*:/i.test(text)) throw refused("an absolute address; give a path on this site");
    if (text.startsWith("//") || text.includes("\\")) throw refused("another site's address; give a path on this site");
    const address = new URL(text, window.location.href);
    if (address.origin !== window.location.origin) throw refused("not on this site");
    return address;
  }

  // The addresses of the parameters named (tavik.js's list for the program) that are given.
  function boardAddresses(names, parameters) {
    const addresses = {};
    for (const name of names) {
      if (parameters.has(name)) addresses[name] = siteAddress(name, parameters.get(name));
    }
    return addresses;
  }

  // The file's bytes, or null when the site has no such file (404).
  async function fetchBytes(address, shownName) {
    const response = await fetch(address, { credentials: "same-origin" });
    if (response.status === 404) return null;
    if (!response.ok) throw new Refusal(`${shownName}: the site answered ${response.status}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  function moduleString(module, start) {
    const end = module.HEAPU8.indexOf(0, start);
    return new TextDecoder().decode(module.HEAPU8.subarray(start, end));
  }

  function writeModuleString(module, text, start, capacity) {
    const bytes = new TextEncoder().encode(text).subarray(0, capacity - 1);
    module.HEAPU8.set(bytes, start);
    module.HEAPU8[start + bytes.length] = 0;
  }

  // The kit's files of the reader's list (web_kit.cpp), fetched from the folder, read by
  // ReadKit; throws the refusal as appgen --kit prints it.
  async function readKit(module, address, shownFolder) {
    const folder = shownFolder.replace(/\/+$/, "");
    writeModuleString(module, folder, module._tavik_kit_folder(), module._tavik_kit_folder_capacity());
    const base = new URL(address.href.replace(/\/*$/, "/"));
    const names = [];
    for (let file = 0; file < module._tavik_kit_file_count(); ++file) {
      names.push(moduleString(module, module._tavik_kit_file_name(file)));
    }
    const files = await Promise.all(
        names.map((name) => fetchBytes(new URL(name, base), `appgen: ${folder}/${name}`)));
    for (let file = 0; file < files.length; ++file) {
      if (files[file] === null) continue;
      const room = module._tavik_kit_file(file, files[file].length);
      if (room === 0) break;
      module.HEAPU8.set(files[file], room);
    }
    if (module._tavik_kit_read() === 0) {
      throw new Refusal(`appgen: ${moduleString(module, module._tavik_kit_problem())}`);
    }
  }

  async function readBoardFiles(program, module, addresses, parameters) {
    if (program === "appgen") await readKit(module, addresses.kit, parameters.get("kit"));
    if (program === "adintro") await readBoardAssets(module, addresses, parameters);
  }

  const kPngSignature = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A];
  const isPng = (bytes) => kPngSignature.every((byte, at) => bytes[at] === byte);

  // A PNG's rows as 8-bit RGBA, decoded by the browser without colour conversion; null when
  // it cannot decode them.
  async function decodePng(bytes) {
    try {
      const picture = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
                                              { premultiplyAlpha: "none", colorSpaceConversion: "none" });
      const canvas = document.createElement("canvas");
      canvas.width = picture.width;
      canvas.height = picture.height;
      const context = canvas.getContext("2d");
      context.drawImage(picture, 0, 0);
      return context.getImageData(0, 0, picture.width, picture.height);
    } catch {
      return null;
    }
  }

  // The logo (0) or the message (1) from its bytes, as adintro/web_board.cpp reads them: 1
  // taken, 0 refused.
  async function readBoardFile(module, kind, bytes) {
    const pixels = kind === 0 && isPng(bytes) ? await decodePng(bytes) : null;
    if (pixels !== null) {
      if (pixels.width * pixels.height * 4 <= module._tavik_board_rgba_capacity()) {
        module.HEAPU8.set(pixels.data, module._tavik_board_rgba());
      }
      return module._tavik_board_read_rgba(pixels.width, pixels.height);
    }
    const room = module._tavik_board_file(bytes.length);
    if (room !== 0) module.HEAPU8.set(bytes, room);
    return module._tavik_board_read(kind);
  }

  // The logo and the message, each read as adintro --logo --message reads its file; throws
  // the refusal as adintro prints it.
  async function readBoardAssets(module, addresses, parameters) {
    for (const [kind, name] of [[0, "logo"], [1, "message"]]) {
      if (!(name in addresses)) continue;
      const shown = parameters.get(name);
      const bytes = await fetchBytes(addresses[name], `adintro: ${shown}`);
      if (bytes === null) throw new Refusal(`adintro: ${shown}: byte 0: No such file or directory`);
      writeModuleString(module, shown, module._tavik_board_path(), module._tavik_board_path_capacity());
      if (await readBoardFile(module, kind, bytes) === 0) {
        throw new Refusal(`adintro: ${moduleString(module, module._tavik_board_problem())}`);
      }
    }
  }

  window.tavikBoard = {
    moduleName: (program) => kBoardModules[program],
    addresses: boardAddresses,
    read: readBoardFiles,
  };
})();
