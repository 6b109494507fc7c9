// The page: picks the program from the address, loads its module, shows what it draws and
// hands it the keys.
//
//   index.html?program=appgen | adintro   [&clock=HH:MM:SS.hh] [&passes=N]
//     [&kit=DIR] [&logo=FILE] [&message=FILE]   (tavik-board.js)
//
// The module draws its native picture (720x400 text, 320x200 frame) into #screen. #view
// shows it at 4:3: first a nearest-neighbour copy at the largest whole factor per axis that
// fits, then the browser's smooth scaling of that copy to the fitted size. appgen's cursor is
// an element over #view (#cursor) that blinks by a CSS animation, #screen holding appgen's
// screen without it, so that the page draws nothing while appgen waits. When the program
// has ended (appgen's last page, the intro's credit line or its held frame)
// document.body.dataset.state is "ended".
"use strict";

(() => {
  // Bits of tavik_key's answer (platform/web/web_host.cpp).
  const kKeyTaken = 1;
  const kKeyFullScreen = 2;
  const kKeyPreventDefault = 4;
  // Modifier bits (platform/web/web_keys.h, namespace dom).
  const kModifierBits = [
    ["Shift", 1], ["Control", 2], ["Alt", 4], ["Meta", 8], ["AltGraph", 16],
    ["CapsLock", 32], ["NumLock", 64],
  ];
  const kPrograms = ["appgen", "adintro"];
  // A browser loads no .wasm from a file: address; the single-file build holds it in the .js.
  const kFromFile = "The program could not start: this page was opened from a file, and " +
      "browsers load no WebAssembly from files. Open the single-file build of the page " +
      "instead, or serve this folder from a web server.";
  const kDisplayAspect = 4 / 3;
  const kTextPictureWidth = 720;
  const kTextPictureHeight = 400;
  const kTextColumns = 80;
  const kTextRows = 25;
  // The cursor's scan lines in its 9x16 cell (platform/kit/text_renderer.h).
  const kCellHeight = 16;
  const kCursorFirstRow = 13;
  const kCursorRows = 2;
  const kDomCodeBytes = 32; // platform/web/web_keys.h
  const kSmallestViewHeight = 120; // CSS pixels, however little room the window leaves
  // Input events of an input method's composition: what it composes comes whole at its end.
  const kCompositionInputs = ["insertCompositionText", "deleteCompositionText",
                              "insertFromComposition", "deleteByComposition"];

  const body = document.body;
  const screen = document.getElementById("screen");
  const screenContext = screen.getContext("2d");
  const view = document.getElementById("view");
  const cursor = document.getElementById("cursor");
  const viewContext = view.getContext("2d");
  const stage = document.getElementById("stage");
  const status = document.getElementById("status");
  const touchBar = document.getElementById("touch-keys");
  const screenText = document.getElementById("screen-text");
  // cursor: appgen's, as the module last placed it over the view (cell -1: none shown); the
  // canvas holds the screen without it
  const tavik = { module: null, firstScreenMs: null, savedPath: null, clock: null,
                  cursor: { cell: -1, colour: [0, 0, 0] } };
  window.tavik = tavik;

  let scaleX = 1;
  let scaleY = 1;
  let imageData = null;
  let wakeProgram = null;
  let glyphs = null;
  let shownHeap = null; // the module's memory, as the last present handed it over
  let copiedCells = null; // the cells #screen-text and the news were made from
  let copiedCursor = -1;  // and the cursor's cell then
  let touch = false; // the visitor has a touch screen: the touch bar is shown
  let lastWord = ""; // the status once the program has ended or failed

  // ---- Status ----------------------------------------------------------------------------
  // The status line says what holds now: while the program runs, whether the keys reach it
  // (the screen or the touch bar has the focus); after the end or a failure, that word.

  function statusNow(focused) {
    const state = body.dataset.state;
    if (state === "ended" || state === "failed") return lastWord;
    if (state !== "running") return "";
    if (focused !== null && (focused === view || touchBar.contains(focused))) return "";
    return touch ? "Tap the screen, or Type\u2026, to type." : "Click the screen to type.";
  }

  function updateStatus(focused = document.activeElement) {
    status.textContent = statusNow(focused);
  }

  function setState(state, word = "") {
    body.dataset.state = state;
    lastWord = word;
    updateStatus();
  }

  // ---- Display ---------------------------------------------------------------------------

  function redrawView(x, y, width, height) {
    viewContext.imageSmoothingEnabled = false;
    viewContext.drawImage(screen, x, y, width, height, x * scaleX, y * scaleY,
                          width * scaleX, height * scaleY);
  }

  // The window's height less what lies above the stage and what lies below it (the buttons,
  // the status line, the touch bar, the page's margin): all of them stay in the window.
  function spaceForView() {
    const program = document.getElementById("program");
    const below = program.offsetHeight - stage.offsetHeight;
    const margin = parseFloat(getComputedStyle(document.querySelector("main")).paddingBottom) || 0;
    return window.innerHeight - stage.offsetTop - below - margin;
  }

  // The largest 4:3 box in the stage, in device pixels; whole factors of the native picture
  // that fit it; the view canvas holds that copy and is shown at the box's size.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const fullScreen = document.fullscreenElement === stage;
    const availableWidth = (fullScreen ? window.innerWidth : stage.clientWidth) * ratio;
    const availableHeight =
        (fullScreen ? window.innerHeight : Math.max(kSmallestViewHeight, spaceForView())) * ratio;
    let width = availableWidth;
    let height = width / kDisplayAspect;
    if (height > availableHeight) {
      height = availableHeight;
      width = height * kDisplayAspect;
    }
    width = Math.max(1, Math.floor(width));
    height = Math.max(1, Math.floor(height));
    scaleX = Math.max(1, Math.floor(width / screen.width));
    scaleY = Math.max(1, Math.floor(height / screen.height));
    view.width = screen.width * scaleX;
    view.height = screen.height * scaleY;
    view.style.width = `${width / ratio}px`;
    view.style.height = `${height / ratio}px`;
    redrawView(0, 0, screen.width, screen.height);
    placeCursor();
  }

  // The cursor element over the view at its cell's scan lines, in view's CSS pixels.
  function placeCursor() {
    const cell = tavik.cursor.cell;
    if (cell < 0) return;
    const shown = view.getBoundingClientRect();
    const around = stage.getBoundingClientRect();
    const cellWidth = shown.width / kTextColumns;
    const lineHeight = shown.height / kTextPictureHeight;
    const top = (Math.floor(cell / kTextColumns) * kCellHeight + kCursorFirstRow) * lineHeight;
    cursor.style.left = `${shown.left - around.left + (cell % kTextColumns) * cellWidth}px`;
    cursor.style.top = `${shown.top - around.top + top}px`;
    cursor.style.width = `${cellWidth}px`;
    cursor.style.height = `${kCursorRows * lineHeight}px`;
  }

  // The module's cursor (web_host.cpp): its cell or -1, its colour, and when it comes into
  // view the blink's cycle and how far into it the blink is now, which starts the animation
  // in step with the module's retraces; it then keeps step by itself.
  // A move of the cursor alone draws nothing on the canvas; the screen's text names the
  // field it is in.
  function showCursor(cell, red, green, blue, phaseMicroseconds, periodMicroseconds) {
    tavik.cursor = { cell, colour: [red, green, blue] };
    copyScreenText();
    if (cell < 0) {
      cursor.hidden = true;
      return;
    }
    if (cursor.hidden) {
      cursor.style.animationDuration = `${periodMicroseconds / 1000}ms`;
      cursor.style.animationDelay = `${-phaseMicroseconds / 1000}ms`;
    }
    cursor.style.backgroundColor = `rgb(${red}, ${green}, ${blue})`;
    placeCursor();
    cursor.hidden = false;
  }

  // The module's present: rgba is the offset of the whole native picture in its memory.
  function show(heap, rgba, width, height, x, y, changedWidth, changedHeight) {
    if (screen.width !== width || screen.height !== height) {
      screen.width = width;
      screen.height = height;
      imageData = null;
      layout();
    }
    if (imageData === null || imageData.data.buffer !== heap.buffer ||
        imageData.data.byteOffset !== rgba) {
      imageData = new ImageData(new Uint8ClampedArray(heap.buffer, rgba, width * height * 4),
                                width, height);
    }
    screenContext.putImageData(imageData, 0, 0, x, y, changedWidth, changedHeight);
    redrawView(x, y, changedWidth, changedHeight);
    if (tavik.firstScreenMs === null) firstScreen();
    shownHeap = heap;
    if (width === kTextPictureWidth) copyScreenText();
  }

  // ---- Screen readers --------------------------------------------------------------------
  // #screen-text holds the screen as text without the block art (box frames, shades,
  // emblems become blanks): the questions, the fields' contents, the menu's items. The
  // polite live region #screen-news says only what changed since the last present: the
  // title of a new page (its box tabs), the item the menu bar moved to, the field the cursor
  // is in with its content. What is what comes from the cells' attributes, as appgen draws
  // them (appgen/screens/*.screen, appgen/field_editor.cpp, appgen/main_menu.cpp).
  const kTabAttribute = 0x19;   // light blue on blue: a box's title tab
  const kStripAttribute = 0x17; // light grey on blue: an answer strip
  const kBarAttribute = 0x1E;   // yellow on blue: the menu bar
  const kBoxSide = "\u2502";    // the frame's side, where a question's text begins
  const screenNews = document.getElementById("screen-news");
  const shownNews = { title: "", item: "", field: "" };

  // Box drawing (U+2500-257F) and block elements (U+2580-259F) read as blanks.
  function readerGlyph(codePoint) {
    if (codePoint >= 0x2500 && codePoint <= 0x259F) return " ";
    return String.fromCodePoint(codePoint || 32);
  }

  // The text of the cells of one attribute in the row, each run trimmed, runs joined by ", ".
  function textOfAttribute(heap, cells, line, row, attribute) {
    const runs = [];
    let run = "";
    for (let column = 0; column <= kTextColumns; ++column) {
      const cell = cells + (row * kTextColumns + column) * 2;
      if (column < kTextColumns && heap[cell + 1] === attribute) {
        run += line[column] || " ";
        continue;
      }
      if (run.trim() !== "") runs.push(run.trim());
      run = "";
    }
    return runs.join(", ");
  }

  // The strip the cursor is in: the question left of it (back to the box's side) and the
  // strip's content; "" when the cursor is in no strip.
  function fieldAtCursor(heap, cells, lines) {
    const cursor = tavik.module._tavik_text_cursor();
    if (cursor < 0) return "";
    const row = Math.floor(cursor / kTextColumns);
    const attributeAt = (column) => heap[cells + (row * kTextColumns + column) * 2 + 1];
    if (attributeAt(cursor % kTextColumns) !== kStripAttribute) return "";
    let first = cursor % kTextColumns;
    while (first > 0 && attributeAt(first - 1) === kStripAttribute) --first;
    let end = cursor % kTextColumns;
    while (end < kTextColumns && attributeAt(end) === kStripAttribute) ++end;
    const glyphRow = screenGlyphRow(heap, cells, row);
    const before = glyphRow.slice(0, first);
    const question = before.slice(before.lastIndexOf(kBoxSide) + 1).trim();
    const content = lines[row].padEnd(kTextColumns).slice(first, end).trim();
    return `${question} ${content === "" ? "blank" : content}`.trim();
  }

  // One row as its glyphs, the block art kept (to find the box's sides).
  function screenGlyphRow(heap, cells, row) {
    let text = "";
    for (let column = 0; column < kTextColumns; ++column) {
      const byte = heap[cells + (row * kTextColumns + column) * 2];
      text += String.fromCodePoint(tavik.module._tavik_cp437_glyph(byte) || 32);
    }
    return text;
  }

  function readScreenNews(heap, cells, lines) {
    const titles = [];
    const items = [];
    for (let row = 0; row < kTextRows; ++row) {
      const line = lines[row].padEnd(kTextColumns);
      const title = textOfAttribute(heap, cells, line, row, kTabAttribute);
      if (title !== "") titles.push(title);
      const item = textOfAttribute(heap, cells, line, row, kBarAttribute);
      if (item !== "") items.push(item);
    }
    return { title: titles.join(", "), item: items.join(", "),
             field: fieldAtCursor(heap, cells, lines) };
  }

  // The live region gets what differs from what it last said; nothing when nothing does.
  function announceChanges(news) {
    const said = [];
    for (const part of ["title", "item", "field"]) {
      if (news[part] !== shownNews[part] && news[part] !== "") said.push(news[part]);
      shownNews[part] = news[part];
    }
    if (said.length > 0) screenNews.textContent = said.join(". ");
  }

  // The intro's text: the board's message while the frame shows, the credit line after.
  function showIntroText(module) {
    const message = module._tavik_intro_message();
    const length = module.HEAPU8[message];
    screenText.textContent = decodeCp437(module.HEAPU8.subarray(message + 1, message + 1 + length))
        .replace(/\s+/g, " ").trim();
  }

  // Whether the screen's cells (characters and attributes: the news reads the colours) differ
  // from those last copied; keeps them.
  function cellsChanged(heap, cells) {
    let changed = copiedCells === null;
    if (changed) copiedCells = new Uint8Array(kTextColumns * kTextRows * 2);
    for (let at = 0; at < copiedCells.length; ++at) {
      const byte = heap[cells + at];
      if (copiedCells[at] !== byte) {
        copiedCells[at] = byte;
        changed = true;
      }
    }
    return changed;
  }

  // The text screen as 25 lines of text in #screen-text, for screen readers (and tests).
  function copyScreenText() {
    if (tavik.module === null || shownHeap === null || screen.width !== kTextPictureWidth) return;
    const heap = shownHeap;
    if (glyphs === null) {
      glyphs = [];
      for (let byte = 0; byte < 256; ++byte) {
        glyphs.push(readerGlyph(tavik.module._tavik_cp437_glyph(byte)));
      }
    }
    const cells = tavik.module._tavik_text_cells();
    // A turn of the cursor's blink changes neither the cells nor the cursor's place.
    const cursor = tavik.module._tavik_text_cursor();
    const cursorMoved = cursor !== copiedCursor;
    copiedCursor = cursor;
    if (!cellsChanged(heap, cells) && !cursorMoved) return;
    const lines = [];
    for (let row = 0; row < kTextRows; ++row) {
      let line = "";
      for (let column = 0; column < kTextColumns; ++column) {
        line += glyphs[heap[cells + (row * kTextColumns + column) * 2]];
      }
      lines.push(line.trimEnd());
    }
    screenText.textContent = lines.join("\n");
    announceChanges(readScreenNews(heap, cells, lines));
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }

  // ---- Keys ------------------------------------------------------------------------------

  function modifiers(event) {
    let bits = 0;
    for (const [name, bit] of kModifierBits) {
      if (event.getModifierState && event.getModifierState(name)) bits |= bit;
    }
    return bits;
  }

  // One key for the program: answers whether the browser must leave it alone.
  function sendKey(code, character, modifierBits) {
    const module = tavik.module;
    if (module === null) return 0;
    // The code goes through the module's own buffer: a call made while appgen is suspended
    // must not use the program's stack.
    const buffer = module._tavik_key_code();
    for (let i = 0; i < kDomCodeBytes - 1; ++i) {
      module.HEAPU8[buffer + i] = i < code.length ? code.charCodeAt(i) & 0x7F : 0;
    }
    const answer = module._tavik_key(character, modifierBits);
    if (answer & kKeyFullScreen) toggleFullScreen();
    if ((answer & kKeyTaken) && wakeProgram !== null) wakeProgram();
    return answer;
  }

  // A dead key or an input method's key is the start of a character that a later event
  // brings whole.
  function onKeyDown(event) {
    if (event.isComposing || event.key === "Dead" || event.key === "Process") return;
    const characters = [...event.key];
    const character = characters.length === 1 ? characters[0].codePointAt(0) : 0;
    const answer = sendKey(event.code, character, modifiers(event));
    if (answer & kKeyPreventDefault) event.preventDefault();
  }

  function typeText(text) {
    for (const character of text) sendKey("", character.codePointAt(0), 0);
  }

  // Touch devices: buttons for the keys a phone's keyboard lacks, and a text field whose
  // typing goes to the program character by character.
  function setUpTouchKeys() {
    touch = navigator.maxTouchPoints > 0 || "ontouchstart" in window;
    touchBar.hidden = !touch;
    for (const button of touchBar.querySelectorAll("button[data-code]")) {
      button.addEventListener("click", () => sendKey(button.dataset.code, 0, 0));
    }
    const typing = document.getElementById("typing");
    document.getElementById("type-text").addEventListener("click", () => typing.focus());
    typing.addEventListener("keydown", (event) => {
      if (event.isComposing) return; // the input method's own key: it edits or ends a composition
      if (event.key === "Enter" || event.key === "Backspace" || event.key === "Escape") {
        sendKey(event.key, 0, 0);
        event.preventDefault();
      }
    });
    // A phone's keyboard or an input method composes in the field (each update brings the
    // whole composition so far); only the text it ends with goes to the program, once.
    typing.addEventListener("input", (event) => {
      if (event.isComposing || kCompositionInputs.includes(event.inputType)) return;
      if (event.inputType === "deleteContentBackward") sendKey("Backspace", 0, 0);
      typeText(event.data || "");
      typing.value = "";
    });
    typing.addEventListener("compositionend", (event) => {
      typeText(event.data || "");
      typing.value = "";
    });
  }

  // ---- Module callbacks ------------------------------------------------------------------

  // Resolves when a key arrives (appgen's suspended key wait); meanwhile nothing of the page
  // runs, the cursor blinking by its animation.
  function waitForInput() {
    return new Promise((resolve) => {
      wakeProgram = () => {
        wakeProgram = null;
        resolve();
      };
    });
  }

  function decodeCp437(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; ++i) {
      const byte = bytes[i];
      if (byte === 13 && bytes[i + 1] === 10) continue; // CR of a CR LF line end
      if (byte === 10) {
        text += "\n";
        continue;
      }
      text += String.fromCodePoint(tavik.module._tavik_cp437_glyph(byte) || 32);
    }
    return text;
  }

  // The form's text as appgen --read prints it (the module's form reader), or null when the
  // bytes are not a form.
  function readFormText(bytes) {
    const module = tavik.module;
    if (bytes.length > module._tavik_form_bytes_capacity()) return null;
    module.HEAPU8.set(bytes, module._tavik_form_bytes());
    const length = module._tavik_form_text(bytes.length);
    if (length < 0) return null;
    const start = module._tavik_form_text_bytes();
    return new TextDecoder().decode(module.HEAPU8.subarray(start, start + length));
  }

  // Through the clipboard API where the page may use it (https, localhost), else as a
  // selection copied the old way.
  async function copyText(text) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch {
      const area = document.createElement("textarea");
      area.value = text;
      area.className = "visually-hidden";
      document.body.appendChild(area);
      area.select();
      const copied = document.execCommand("copy");
      area.remove();
      return copied;
    }
  }

  function offerForm() {
    const path = tavik.savedPath;
    const module = tavik.module;
    const start = module._tavik_form_bytes();
    const bytes = module.HEAPU8.slice(start, start + Math.max(module._tavik_saved_form(), 0));
    const name = path.slice(path.lastIndexOf("/") + 1);
    const blob = new Blob([bytes], { type: "application/octet-stream" });
    const link = document.getElementById("download");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.textContent = `Download ${name}`;
    document.getElementById("form-size").textContent = `(${bytes.length} bytes)`;
    document.getElementById("form-text").textContent = decodeCp437(bytes);
    const text = readFormText(bytes);
    const copy = document.getElementById("copy-text");
    copy.hidden = text === null;
    copy.addEventListener("click", async () => {
      const copied = await copyText(text);
      document.getElementById("copied").textContent =
          copied ? "Copied." : "The browser did not let the page copy it.";
    });
    document.getElementById("form").hidden = false;
    link.scrollIntoView({ block: "center" });
  }

  function askBeforeLeaving(event) {
    event.preventDefault();
    event.returnValue = "";
  }

  function ended(program, exitStatus) {
    window.removeEventListener("beforeunload", askBeforeLeaving);
    let word = "";
    if (program === "appgen") {
      if (tavik.savedPath !== null) offerForm();
      else word = "The form was not saved.";
    }
    document.getElementById("after-run").hidden = false;
    setState("ended", word);
  }

  // ---- Start -----------------------------------------------------------------------------

  function loadScript(source) {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = source;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`cannot load ${source}`));
      document.head.appendChild(script);
    });
  }

  // clock=HH:MM:SS.hh, each field two digits.
  function readClock(text) {
    const match = /^([01]\d|2[0-3]):([0-5]\d):([0-5]\d)\.(\d\d)$/.exec(text || "");
    return match === null ? null : match.slice(1, 5).map(Number);
  }

  function readPasses(text) {
    return /^\d{1,7}$/.test(text || "") ? Number(text) : -1;
  }

  // ---- Poster ----------------------------------------------------------------------------
  // Until the program's first frame the view's box shows a still of it (tavik.css), so the
  // first paint is never a black box.

  function showPoster(program) {
    view.dataset.poster = program;
  }

  function firstScreen() {
    tavik.firstScreenMs = performance.now();
    delete view.dataset.poster;
  }

  // ---- Links that reproduce --------------------------------------------------------------
  // The intro always runs from a clock the page knows: the address's, else the local time
  // now, which is then written into the address, so that the link (and a reload) seeds the
  // same star field. A still is named from that clock and the passes run, the arguments of
  // adintro --screenshot --clock --passes that make it again.

  const kFramePictureWidth = 320;
  const kFramePictureHeight = 200;
  const pad2 = (number) => String(number).padStart(2, "0");

  function clockNow() {
    const now = new Date();
    return [now.getHours(), now.getMinutes(), now.getSeconds(),
            Math.floor(now.getMilliseconds() / 10)];
  }

  const clockText = (clock) =>
    `${pad2(clock[0])}:${pad2(clock[1])}:${pad2(clock[2])}.${pad2(clock[3])}`;

  // The address with clock=HH:MM:SS.hh, its colons as typed (URLSearchParams escapes them).
  function writeClockIntoAddress(clock) {
    const parameters = new URLSearchParams(window.location.search);
    parameters.set("clock", clockText(clock));
    const search = parameters.toString().replace(/%3A/gi, ":");
    const { pathname, hash } = window.location;
    history.replaceState(history.state, "", `${pathname}?${search}${hash}`);
  }

  function startIntro(module, parameters) {
    const clock = readClock(parameters.get("clock")) || clockNow();
    tavik.clock = clock;
    writeClockIntoAddress(clock);
    module._tavik_intro_start(1, ...clock, readPasses(parameters.get("passes")));
    if (screen.width !== kTextPictureWidth) showIntroText(module);
  }

  // adintro-HHMMSS.hh-pN.png
  function stillName() {
    const passes = tavik.module === null ? 0 : tavik.module._tavik_intro_passes();
    const clock = tavik.clock === null ? "unknown" : clockText(tavik.clock).replace(/:/g, "");
    return `adintro-${clock}-p${passes}.png`;
  }

  // The frame after the passes run so far, as the module renders it (the canvas shows the
  // latest retrace, which can lie inside a pass); the canvas itself once the intro has left
  // the frame for the credit line.
  function stillPicture() {
    const module = tavik.module;
    const rgba = module === null ? 0 : module._tavik_intro_still();
    if (rgba === 0) return screen;
    const picture = document.createElement("canvas");
    picture.width = kFramePictureWidth;
    picture.height = kFramePictureHeight;
    const bytes = kFramePictureWidth * kFramePictureHeight * 4;
    const pixels = new Uint8ClampedArray(module.HEAPU8.buffer, rgba, bytes).slice();
    picture.getContext("2d").putImageData(
        new ImageData(pixels, kFramePictureWidth, kFramePictureHeight), 0, 0);
    return picture;
  }

  function offerStill() {
    const still = document.getElementById("still");
    still.hidden = false;
    still.addEventListener("click", () => {
      const name = stillName();
      stillPicture().toBlob((blob) => {
        const link = document.createElement("a");
        link.href = URL.createObjectURL(blob);
        link.download = name;
        link.click();
      }, "image/png");
    });
  }

  // ?kit=, ?logo=, ?message=: tavik-board.js reads them into the second module
  const kBoardParameters = { appgen: ["kit"], adintro: ["logo", "message"] };

  async function boardReader(program, parameters) {
    if (!kBoardParameters[program].some((name) => parameters.has(name))) return null;
    await loadScript("tavik-board.js");
    return window.tavikBoard;
  }

  async function start(program, parameters) {
    document.getElementById("choice").hidden = true;
    document.getElementById("program").hidden = false;
    document.getElementById(`tab-${program}`).setAttribute("aria-current", "page");
    document.title = program === "appgen" ? "Tavik: appgen" : "Tavik: adintro";
    setState("loading");
    showPoster(program);
    setUpTouchKeys();
    view.addEventListener("keydown", onKeyDown);
    view.addEventListener("pointerdown", () => view.focus());
    // focusout comes before the next element has the focus: the one it goes to is named
    document.addEventListener("focusin", () => updateStatus());
    document.addEventListener("focusout", (event) => updateStatus(event.relatedTarget));
    window.addEventListener("resize", layout);
    document.addEventListener("fullscreenchange", () => {
      layout();
      view.focus();
    });
    document.getElementById("run-again").addEventListener("click", () => window.location.reload());
    document.getElementById("fullscreen").addEventListener("click", () => {
      toggleFullScreen();
      view.focus();
    });
    layout();
    // a frame without allow="fullscreen", or a browser without it
    document.getElementById("fullscreen").hidden = !document.fullscreenEnabled;
    if (program === "appgen") window.addEventListener("beforeunload", askBeforeLeaving);
    if (program === "adintro") offerStill();
    const board = await boardReader(program, parameters);
    const addresses = board === null ? null : board.addresses(kBoardParameters[program], parameters);
    const moduleName = board === null ? program : board.moduleName(program);
    await loadScript(`${moduleName}.js`);
    const module = await window[`create_${moduleName}`]({
      tavikShow: show,
      tavikSaved: (path) => { tavik.savedPath = path; },
      tavikEnded: (exitStatus) => ended(program, exitStatus),
      tavikWait: waitForInput,
      tavikCursor: showCursor,
    });
    tavik.module = module;
    if (board !== null) {
      await board.read(program, module, addresses, parameters);
      if (program === "appgen") module.callMain([]);
    }
    copyScreenText(); // the first screen came before the module was ready
    if (body.dataset.state === "loading") setState("running");
    if (program === "adintro") startIntro(module, parameters);
    // In another site's frame the focus stays where that page has it until the visitor
    // clicks the screen.
    if (window.self === window.top) view.focus();
    else updateStatus();
  }

  const parameters = new URLSearchParams(window.location.search);
  const program = parameters.get("program");
  if (kPrograms.includes(program)) {
    start(program, parameters).catch((error) => {
      console.error(error);
      if (error.refusal === true) {
        window.removeEventListener("beforeunload", askBeforeLeaving);
        setState("failed", error.message);
        return;
      }
      setState("failed", window.location.protocol === "file:" ? kFromFile
                                                               : `The program could not start: ${error.message}`);
    });
  }
})();
