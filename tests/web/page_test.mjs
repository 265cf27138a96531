// The web page in Debian's Chromium, headless, as a person uses it: runs by URL held to the
// native programs' headless runs (the canvas's pixels to their --shot PNGs byte for byte,
// the exit statuses to theirs), dropped files, and where the keys go.
//
//   node page_test.mjs NATIVE_BUILD_DIR PAGE_DIR GROUP     GROUP: demo, showpic or page
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { test } from "node:test";
import assert from "node:assert/strict";
import { machines, pageOptions, screenSize, waitMs } from "./browser_setup.mjs";
import { readPng, writePng } from "./png.mjs";
import { assertSamePicture, canvasPicture, dropFile, servedPage, settle, until }
    from "./page_hook.mjs";

const [nativeDir, pageDir, group] = process.argv.slice(2).map((a, i) => i < 2 ? resolve(a) : a);
const sourceDir = resolve(import.meta.dirname, "../..");
const work = mkdtempSync(join(tmpdir(), "vpc-page-"));

const served = servedPage(pageDir, () => rmSync(work, { recursive: true, force: true }));

// ---- the native side ------------------------------------------------------------------------
// Runs a native program headless; its exit status and the shots it saved, by time.
function nativeRun(program, options, times) {
  const shots = times.map(t => join(work, `${program}-${process.hrtime.bigint()}-${t}.png`));
  const args = ["--headless", ...options, ...times.map((t, i) => `--shot=${t}:${shots[i]}`)];
  const run = spawnSync(join(nativeDir, program), args, { cwd: work, encoding: "latin1" });
  const pictures = shots.map(path => {
    try {
      return readPng(readFileSync(path));
    } catch {
      return null;
    }
  });
  return { status: run.status, pictures, stderr: run.stderr };
}

// ---- the page's side ------------------------------------------------------------------------
async function openPage(query) {
  const page = await served.browser.newPage(pageOptions);
  page.setDefaultTimeout(waitMs);
  const errors = [];
  page.on("pageerror", error => errors.push(error.message));
  await page.goto(`${served.url}?${new URLSearchParams(query)}`);
  return { page, errors };
}

async function resume(page) {
  await page.evaluate(() => window.vpcTest.resume());
}

// The page's run of the same options: each shot's canvas, then the end's status.
async function pageRun(query, times) {
  const { page, errors } = await openPage({ ...query, speed: "max", shot: times.join(",") });
  const pictures = [];
  let state = await settle(page);
  while (state.state === "paused") {
    pictures.push(await canvasPicture(page));
    await resume(page);
    state = await settle(page);
  }
  await page.close();
  assert.deepEqual(errors, []);
  return { status: state.status, pictures, messages: state.messages };
}

async function assertPageMatchesNative(query, nativeOptions, program, times, what) {
  const native = nativeRun(program, nativeOptions, times);
  const web = await pageRun(query, times);
  assert.equal(web.status, native.status, `${what}: exit status (${web.messages.join(" / ")})`);
  // Each shot the page took is the native run's of that moment.
  web.pictures.forEach((p, i) => assertSamePicture(p, native.pictures[i],
                                                    `${what} at ${times[i]} s`));
  // The moments the page did not reach are those after both runs ended, each said so.
  for (const [i, t] of times.entries()) {
    if (i < web.pictures.length) continue;
    assert.equal(native.pictures[i], null, `${what}: the page took no shot at ${t} s`);
    const notTaken = new RegExp(`-${String(t).replace(".", "\\.")}\\.png not taken: ` +
                                "the program ended at ([\\d.]+) s");
    for (const [side, text] of [["native", native.stderr], ["page", web.messages.join("\n")]]) {
      const ended = text.match(notTaken);
      assert.ok(ended && Number(ended[1]) < t,
                `${what}: the ${side} run took no shot at ${t} s, and did not say it ended before`);
    }
  }
}

// ---- the cases ------------------------------------------------------------------------------
const demoDrive = `--drive-c=${join(sourceDir, "tests/data")}`;

if (group === "demo") {
  test("the show at fixed virtual times, pixel for pixel the native run's", async () => {
    const clock = "12:00:00";
    await assertPageMatchesNative({ program: "demo", clock, keys: "5:Space,7:x" },
                                  [`--clock=${clock}`, "--keys=5:Space,7:x", demoDrive], "demo",
                                  [0.5, 2, 4.25], "the show");
  });

  test("the epilogue: the typed art file, the same exit status", async () => {
    const clock = "23:59:58";
    await assertPageMatchesNative({ program: "demo", clock, keys: "1:Enter,3:q" },
                                  [`--clock=${clock}`, "--keys=1:Enter,3:q", demoDrive], "demo",
                                  [2.5], "the epilogue");
  });

  test("the epilogue's art file in the console panel, placed and coloured as it says", async () => {
    const { page, errors } = await openPage({ program: "demo", clock: "23:59:58", speed: "max",
                                              keys: "1:Enter", shot: "2.5" });
    await settle(page);
    await page.waitForFunction(() => window.vpcTest.consoleRows().length >= 14);
    const rows = await page.evaluate(() => window.vpcTest.consoleRows());
    const blanks = n => " ".repeat(n);
    assert.equal(rows[1], `${blanks(15)}╔${"═".repeat(46)}╗`);
    assert.equal(rows[3], `${blanks(15)}║${blanks(8)}Greetings from the virtual PC!${blanks(8)}║`);
    assert.equal(rows[12], `${blanks(26)}│     press any key      │`);
    const colours = await page.evaluate(() => [...document.querySelectorAll("#console span")]
        .filter(s => /Greetings|press any key/.test(s.textContent))
        .map(s => s.className));
    assert.deepEqual(colours, ["f14 b1", "f15 b4"]); // bold yellow on blue; bold white on red
    assert.deepEqual(errors, []);
    await page.close();
  });
}

if (group === "showpic") {
  test("showpic on every machine: the picture and the exit status of the native run", async () => {
    for (const machine of machines)
      await assertPageMatchesNative({ program: "showpic", machine, keys: "1.2:Esc" },
                                    [`--machine=${machine}`, "--keys=1.2:Esc"], "showpic", [1],
                                    machine);
  });

  test("showpic's switches and its usage text in the console panel", async () => {
    const { page } = await openPage({ program: "showpic", args: "?" });
    const state = await settle(page);
    const native = console => spawnSync(join(nativeDir, "showpic"),
                                        ["--headless", `--console=${console}`, "?"],
                                        { encoding: "utf8" });
    assert.equal(state.status, native("ansi").status);
    assert.equal(state.console, native("ansi").stdout);
    const lines = native("text").stdout.split("\r\n").map(l => l.trimEnd());
    while (lines.at(-1) === "") lines.pop();
    assert.deepEqual(await page.evaluate(() => window.vpcTest.consoleRows()), lines);
    await page.close();
  });

  test("runs by URL: a picture beside the page with switches, and values refused", async () => {
    const cases = [
      { query: { picture: "SHOWPIC.EXE", args: "/VER" },
        native: [`--picture=${join(nativeDir, "SHOWPIC.EXE")}`, "/VER"] },
      { query: { machine: "nosuch" }, native: ["--machine=nosuch"] },
      { query: { keys: "1:NoSuchKey" }, native: ["--keys=1:NoSuchKey"] },
    ];
    for (const { query, native: options } of cases) {
      const { page, errors } = await openPage({ program: "showpic", ...query });
      const state = await settle(page);
      const native = spawnSync(join(nativeDir, "showpic"), ["--headless", "--console=ansi", ...options],
                               { encoding: "utf8" });
      assert.equal(state.status, native.status, JSON.stringify(query));
      assert.equal(state.console, native.stdout, JSON.stringify(query));
      // Said of the URL's value ("keys=..."), not of the option ("showpic: --keys=...").
      assert.equal(state.messages[0] ?? "", native.stderr.split("\n")[0].replace(/^showpic: --/, ""),
                   JSON.stringify(query));
      assert.deepEqual(errors, []);
      await page.close();
    }
    for (const picture of ["../index.html", "NOSUCH.EXE"]) {
      const { page } = await openPage({ program: "showpic", picture });
      await page.waitForFunction(() => window.vpcTest.state === "failed");
      assert.match((await page.evaluate(() => window.vpcTest.messages))[0],
                   new RegExp(`^picture=${picture.replace(/\./g, "\\.")}: `));
      await page.close();
    }
  });
}

if (group === "page") {
  test("a dropped picture file is shown as the native viewer shows it", async () => {
    const picture = join(work, "MINE.EXE");
    execFileSync(join(nativeDir, "makepicture"), ["-o", picture]);
    const native = nativeRun("showpic", [`--picture=${picture}`, "--machine=vga", "--keys=1.2:x"],
                             [1]);
    const { page, errors } = await openPage({ program: "demo", machine: "vga", speed: "max",
                                              keys: "1.2:x", shot: "1" });
    await settle(page);
    await dropFile(page, "MINE.EXE", readFileSync(picture));
    let state = await settle(page, 2);
    assert.equal(state.state, "paused");
    assertSamePicture(await canvasPicture(page), native.pictures[0], "the dropped picture");
    await resume(page);
    state = await settle(page);
    assert.equal(state.status, native.status);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a bad dropped file gets a clear message, and the page goes on", async () => {
    const { page, errors } = await openPage({ program: "showpic", machine: "vga", speed: "max",
                                              keys: "1.2:x", shot: "1" });
    await settle(page);
    await dropFile(page, "BROKEN.EXE", Buffer.from("MZ this is no picture"));
    const broken = await settle(page, 2);
    assert.equal(broken.status, 65);
    assert.match(await page.locator("#messages").textContent(), /^showpic: BROKEN\.EXE: /);
    await dropFile(page, "<img src=x>.txt", Buffer.from("notes"));
    await page.waitForFunction(() => window.vpcTest.messages.length > 0);
    assert.match(await page.locator("#messages").textContent(),
                 /^<img src=x>\.txt: not an image the browser can read/);
    assert.equal(await page.locator("#messages img").count(), 0);
    await dropFile(page, "GOOD.EXE", readFileSync(join(nativeDir, "SHOWPIC.EXE")));
    const state = await settle(page, 3);
    assert.equal(state.state, "paused");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("keys reach the program only while the canvas has the focus", async () => {
    const { page, errors } = await openPage({ program: "showpic", machine: "vga" });
    await page.waitForFunction(() => document.title.includes(" - "));
    await page.locator("#args").click();
    await page.keyboard.type("ab");
    assert.equal(await page.locator("#args").inputValue(), "ab");
    await page.locator("#screen").click();
    await page.keyboard.press("q");
    // showpic ends with the first key it gets as its status: an "a" that reached it would
    // come before the "q", however soon or late the program reads its keys.
    const state = await settle(page);
    assert.equal(state.status, "q".charCodeAt(0));
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// A photo of many colours (more than libimagequant's histogram takes in one pass): smooth
// gradients with a little seeded noise; with `hole`, an RGBA one whose middle third fades to
// transparent from left to right.
function photoPng(width, height, hole = false) {
  const channels = hole ? 4 : 3;
  const rgb = new Uint8Array(width * height * channels);
  let seed = 12345;
  const noise = () => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 16) % 24;
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const at = (y * width + x) * channels;
      rgb[at] = Math.min(255, x * 255 / width + noise());
      rgb[at + 1] = Math.min(255, y * 255 / height + noise());
      rgb[at + 2] = Math.min(255, (x + y) * 128 / (width + height) + 64 + noise());
      if (hole)
        rgb[at + 3] = Math.abs(y - height / 2) < height / 6 ? Math.round(255 * (1 - x / width)) : 255;
    }
  return writePng(width, height, rgb, channels);
}

// The last photo the page decoded and the picture it made of it, the bytes in base64.
async function madeOnPage(page) {
  return page.evaluate(() => {
    const base64 = bytes => btoa(Array.from(bytes, b => String.fromCharCode(b)).join(""));
    const { photo, converted } = window.vpcTest;
    return { width: photo.width, height: photo.height, rgba: base64(photo.rgba),
             name: converted?.name, bytes: converted && base64(converted.bytes) };
  });
}

// build/rgba_picture's picture of the pixels the page decoded, with mkshowpic's options.
function nativeOfPixels(made, options) {
  const pixels = join(work, `pixels-${process.hrtime.bigint()}.rgba`);
  const out = `${pixels}.EXE`;
  writeFileSync(pixels, Buffer.from(made.rgba, "base64"));
  execFileSync(join(nativeDir, "rgba_picture"),
               [String(made.width), String(made.height), pixels, out, ...options]);
  return out;
}

if (group === "page") {
  test("a dropped photo is converted as mkshowpic converts its pixels, shown and downloaded",
       async () => {
    const photo = join(work, "garden.png");
    writeFileSync(photo, photoPng(200, 150));
    const { page, errors } = await openPage({ program: "showpic", machine: "vga", speed: "max",
                                              keys: "1.2:x", shot: "1" });
    await settle(page);
    await page.locator("#target").selectOption("none");
    await dropFile(page, "garden.png", readFileSync(photo));
    await settle(page, 2);
    const first = await madeOnPage(page);
    assert.equal(first.name, "GARDEN.EXE");
    const native = options => readFileSync(nativeOfPixels(first, options));
    assert.ok(Buffer.from(first.bytes, "base64").equals(native(["--bits=8"])), "256 colours");
    const fromFile = join(work, "mkshowpic.EXE");
    // --bits alone: the image 1:1, for no target screen, as the page makes pictures.
    execFileSync(join(nativeDir, "mkshowpic"), ["--bits=8", "-o", fromFile, photo]);
    assert.ok(Buffer.from(first.bytes, "base64").equals(readFileSync(fromFile)),
              "the same bytes as mkshowpic's of the photo file");

    const shown = nativeRun("showpic", [`--picture=${fromFile}`, "--machine=vga", "--keys=1.2:x"],
                            [1]);
    assertSamePicture(await canvasPicture(page), shown.pictures[0], "the converted photo");

    const download = page.waitForEvent("download");
    await page.locator("#download").click();
    const saved = await (await download).path();
    assert.ok(readFileSync(saved).equals(readFileSync(fromFile)), "the downloaded file");

    await page.locator("#bits").selectOption("4");
    await page.locator("#dither").selectOption("fs");
    await settle(page, 4);
    assert.ok(Buffer.from((await madeOnPage(page)).bytes, "base64")
                  .equals(native(["--bits=4", "--dither=fs"])), "16 colours, dithered");
    assert.deepEqual(errors, []);
    await page.close();
  });
}

if (group === "page") {
  test("a photo fitted to a target's screen over a background, shown on the target's machine",
       async () => {
    const { page, errors } = await openPage({ program: "showpic", machine: "vesa", speed: "max",
                                              keys: "1.2:x", shot: "1" });
    await settle(page);
    await page.locator("#target").selectOption("ega");
    await page.locator("#fit").selectOption("cover");
    await page.locator("#dither").selectOption("atkinson");
    await page.locator("#strength").fill("0.8");
    await page.locator("#background").fill("#3060c0");
    const options = ["--target=ega", "--fit=cover", "--dither=atkinson", "--dither-strength=0.8",
                     "--background=#3060c0"];
    // Dropped once: what the choices made before it say.
    await dropFile(page, "window.png", photoPng(300, 120, true));
    let state = await settle(page, 2);
    assert.equal(state.state, "paused");
    let made = await madeOnPage(page);
    const ega = nativeOfPixels(made, options);
    assert.ok(Buffer.from(made.bytes, "base64").equals(readFileSync(ega)), "on ega");
    assert.equal(await page.locator("#machine").inputValue(), "ega");
    assertSamePicture(await canvasPicture(page),
                      nativeRun("showpic", [`--picture=${ega}`, "--machine=ega", "--keys=1.2:x"],
                                [1]).pictures[0], "the preview on ega");
    const download = page.waitForEvent("download");
    await page.locator("#download").click();
    assert.ok(readFileSync(await (await download).path()).equals(readFileSync(ega)),
              "the downloaded file");

    // Another target: made again and shown on its machine, contained in its screen.
    await page.locator("#fit").selectOption("contain");
    await settle(page, 3);
    await page.locator("#target").selectOption("hercules");
    await settle(page, 4);
    made = await madeOnPage(page);
    const hercules = nativeOfPixels(made, ["--target=hercules", ...options.slice(2)]);
    assert.ok(Buffer.from(made.bytes, "base64").equals(readFileSync(hercules)), "on hercules");
    assertSamePicture(await canvasPicture(page),
                      nativeRun("showpic", [`--picture=${hercules}`, "--machine=hercules",
                                            "--keys=1.2:x"], [1]).pictures[0],
                      "the preview on hercules");

    // vga16 makes its picture with two palettes and keeps the closer: the same choice here.
    await page.locator("#target").selectOption("vga16");
    await settle(page, 5);
    made = await madeOnPage(page);
    const vga16 = nativeOfPixels(made, ["--target=vga16", ...options.slice(2)]);
    assert.ok(Buffer.from(made.bytes, "base64").equals(readFileSync(vga16)), "on vga16");

    // A choice mkshowpic refuses is said as mkshowpic says it, and nothing is made.
    await page.locator("#target").selectOption("none");
    await page.waitForFunction(() => window.vpcTest.converted === null);
    assert.match(await page.locator("#messages").textContent(),
                 /window\.png: --dither=atkinson is for a --target's screen/);
    assert.equal(await page.locator("#download").isHidden(), true);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("the controls: the machine, whole scales, 4:3, full screen, a screenshot of the canvas",
       async () => {
    const { page, errors } = await openPage({ program: "demo", speed: "max", shot: "1" });
    await settle(page);
    const size = () => page.evaluate(() => {
      const canvas = document.getElementById("screen");
      const area = document.getElementById("screen-area");
      const { width, height } = window.vpcTest.screen;
      return { width, height, shownWidth: canvas.clientWidth,
               shownHeight: canvas.clientHeight, roomWidth: area.clientWidth,
               roomHeight: area.clientHeight };
    });
    // The largest whole scale at which the picture (made 4:3 or not) fits the room, the
    // border and the hint below it aside.
    const largest = (s, aspect) => Math.floor(Math.min((s.roomWidth - 8) / s.width,
                                                       (s.roomHeight - 40) /
                                                           (aspect ? s.width * 3 / 4 : s.height)));
    // 4:3 by default, as the desktop window shows it; square pixels on request.
    let s = await size();
    assert.equal(s.shownHeight * 4, s.shownWidth * 3, "4:3");
    await page.locator("#aspect").uncheck();
    s = await size();
    const scale = largest(s, false);
    assert.ok(scale >= 2, `room ${s.roomWidth} x ${s.roomHeight}`);
    assert.deepEqual([s.shownWidth, s.shownHeight], [s.width * scale, s.height * scale],
                     `320 x 200 at ${scale}`);
    await page.locator("#aspect").check();
    s = await size();
    assert.equal(s.shownHeight * 4, s.shownWidth * 3, "4:3");
    await page.locator("#scale").selectOption("1");
    s = await size();
    assert.deepEqual([s.shownWidth, s.shownHeight], [320, 240]);

    const download = page.waitForEvent("download");
    await page.locator("#screenshot").click();
    const shot = readPng(readFileSync(await (await download).path()));
    assertSamePicture(await canvasPicture(page), shot, "the screenshot");
    assert.equal((await download).suggestedFilename(), "screenshot-001.png");

    await page.locator("#scale").selectOption("fit");
    await page.locator("#fullscreen").click();
    await page.waitForFunction(() => document.fullscreenElement?.id === "screen-area");
    await page.waitForFunction(() => document.activeElement?.id === "screen");
    // The browser tells the page at its next frame (fullscreenchange), not at once.
    const whole = [screenSize.width, screenSize.height];
    s = await until(size, s => s.roomWidth === whole[0] &&
                               s.shownWidth === s.width * largest(s, true));
    assert.deepEqual([s.roomWidth, s.roomHeight], whole, "full screen: the whole screen");
    // 1272 x 860 of room: 320 x 240 three times.
    assert.deepEqual([s.shownWidth, s.shownHeight], [960, 720], "full screen: 4:3, scaled");
    await page.evaluate(() => document.exitFullscreen()); // the browser's Esc
    await page.waitForFunction(() => document.fullscreenElement === null);

    await page.locator("#machine").selectOption("ega");
    await settle(page, 2);
    assert.match(await page.title(), /^demo on ega/);
    assert.match(page.url(), /machine=ega/);
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// A JPEG of `width` x `height` made by the browser, orange with a blue block in its top left
// corner, and an EXIF orientation put in after its start: 6 means the camera was turned, the
// picture is to be shown turned a quarter right. Also the pixels of the JPEG without it, as
// the browser decodes them: the picture as it was stored.
async function turnedJpeg(page, width, height) {
  const { jpeg, stored } = await page.evaluate(async ({ width, height }) => {
    const canvas = new OffscreenCanvas(width, height);
    const drawing = canvas.getContext("2d");
    drawing.fillStyle = "#c04010";
    drawing.fillRect(0, 0, width, height);
    drawing.fillStyle = "#20a0f0";
    drawing.fillRect(0, 0, width / 4, height / 2);
    const blob = await canvas.convertToBlob({ type: "image/jpeg", quality: 0.95 });
    const bitmap = await createImageBitmap(blob, { premultiplyAlpha: "none" });
    const scratch = new OffscreenCanvas(width, height).getContext("2d", { colorSpace: "srgb" });
    scratch.drawImage(bitmap, 0, 0);
    return { jpeg: Array.from(new Uint8Array(await blob.arrayBuffer())),
             stored: Array.from(scratch.getImageData(0, 0, width, height).data) };
  }, { width, height });
  const tiff = Buffer.from([0x4D, 0x4D, 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
                            0, 6, 0, 0, 0, 0, 0, 0]);
  const body = Buffer.concat([Buffer.from("Exif\0\0", "latin1"), tiff]);
  const app1 = Buffer.concat([Buffer.from([0xFF, 0xE1, (body.length + 2) >> 8,
                                           (body.length + 2) & 0xFF]), body]);
  const file = Buffer.from(jpeg);
  return { jpeg: Buffer.concat([file.subarray(0, 2), app1, file.subarray(2)]), stored };
}

// RGBA pixels of `width` x `height` turned a quarter right: the bottom row becomes the left
// column.
function turnedRight(rgba, width, height) {
  const turned = new Array(rgba.length);
  for (let y = 0; y < width; ++y)
    for (let x = 0; x < height; ++x)
      for (let c = 0; c < 4; ++c)
        turned[(y * height + x) * 4 + c] = rgba[((height - 1 - x) * width + y) * 4 + c];
  return turned;
}

if (group === "page") {
  test("a photo is turned upright by its EXIF orientation before it is converted", async () => {
    const { page, errors } = await openPage({ program: "showpic", machine: "vga", speed: "max",
                                              keys: "1.2:x", shot: "1" });
    await settle(page);
    const { jpeg, stored } = await turnedJpeg(page, 64, 32);
    // Named with accents, which the picture's DOS name leaves out as mkshowpic does.
    await dropFile(page, "t\u00fbrn\u00e9d.jpg", jpeg);
    await settle(page, 2);
    const photo = await page.evaluate(() => {
      const { photo, converted } = window.vpcTest;
      return { width: photo.width, height: photo.height, rgba: Array.from(photo.rgba),
               name: converted.name };
    });
    assert.deepEqual([photo.width, photo.height], [32, 64]);
    // The blue block, top left in the file, is top right once turned a quarter right; each
    // wrong turn (left, half, a mirror) puts it in another corner or keeps the picture wide.
    const blueAt = (x, y) => {
      const at = (y * photo.width + x) * 4;
      return photo.rgba[at + 2] > 150 && photo.rgba[at] < 100;
    };
    assert.deepEqual([[4, 4], [28, 4], [4, 60], [28, 60]].map(([x, y]) => blueAt(x, y)),
                     [false, true, false, false], "blue corners: top left, top right, " +
                     "bottom left, bottom right");
    // And pixel for pixel the stored picture turned so.
    const upright = turnedRight(stored, 64, 32);
    const differ = photo.rgba.findIndex((v, i) => v !== upright[i]);
    assert.ok(differ < 0 && photo.rgba.length === upright.length,
              `the stored pixels turned a quarter right: first differing at ${differ >> 2}`);
    assert.equal(photo.name, "TURNED.EXE");
    assert.deepEqual(errors, []);
    await page.close();
  });
}
