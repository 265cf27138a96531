// The page's runs from start to end, in Debian's Chromium, headless: every run shows its end
// (the native --shot=exit picture, the status and the PC's first words), a new run keeps
// nothing of the one before it, the URL's values are refused in the page's own terms, and
// after one visit the page runs with the network off.
//
//   node runs_test.mjs NATIVE_BUILD_DIR PAGE_DIR GROUP
//   GROUP: ends, stale, refusals or offline
import { execFileSync, spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { test } from "node:test";
import assert from "node:assert/strict";
import { machines, pageOptions, waitMs } from "./browser_setup.mjs";
import { readPng, writePng } from "./png.mjs";
import { assertSamePicture, canvasPicture, dropFile, servedPage, settle, until }
    from "./page_hook.mjs";
import { serve } from "./serve.mjs";

const [nativeDir, pageDir, group] = process.argv.slice(2).map((a, i) => i < 2 ? resolve(a) : a);
const work = mkdtempSync(join(tmpdir(), "vpc-runs-"));

const served = servedPage(pageDir, () => rmSync(work, { recursive: true, force: true }));

// A native headless run of showpic: its status, its console's text and its display at the end.
let nativeRuns = 0;
function nativeAtExit(options) {
  const shot = join(work, `exit-${++nativeRuns}.png`);
  const run = spawnSync(join(nativeDir, "showpic"),
                        ["--headless", "--console=text", ...options, `--shot=exit:${shot}`],
                        { cwd: work, encoding: "latin1" });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr,
           picture: readPng(readFileSync(shot)) };
}

// The first line a console said: a refusal's reason, before any usage text.
function firstWords(text) {
  return text.split(/\r?\n/).map(l => l.trim()).find(l => l);
}

async function openPage(query) {
  const page = await served.browser.newPage(pageOptions);
  page.setDefaultTimeout(waitMs);
  const errors = [];
  page.on("pageerror", error => errors.push(error.message));
  await page.goto(`${served.url}?${new URLSearchParams(query)}`);
  return { page, errors };
}

const query = page => new URL(page.url()).searchParams;

if (group === "ends") {
  test("a run that ends at once shows the PC's words, its status and its name", async () => {
    // The first run by URL; the others from the menu, each over the one before it.
    const { page, errors } = await openPage({ program: "showpic", machine: "ega",
                                              speed: "max" });
    for (const [i, machine] of ["ega", "cga", "mda"].entries()) {
      if (i > 0) await page.locator("#machine").selectOption(machine);
      const state = await settle(page, i + 1);
      const native = nativeAtExit([`--machine=${machine}`]);
      assert.equal(state.state, "ended", machine);
      assert.equal(state.status, native.status, machine);
      assert.notEqual(state.status, 0, machine);
      assertSamePicture(await canvasPicture(page), native.picture, `the end on ${machine}`);
      const words = firstWords(native.stdout);
      assert.ok(words, `${machine}: the native run said why it ended`);
      assert.deepEqual(state.messages,
                       [`showpic on ${machine} ended with exit status ${native.status}: ${words}`]);
      assert.match(await page.title(), new RegExp(`^showpic on ${machine}( - |$)`));
      assert.equal(query(page).get("machine"), machine);
      assert.equal(query(page).get("program"), "showpic");
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// A photo of 200 x 150 smooth colours, as a PNG.
function photoPng() {
  const width = 200, height = 150, rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x)
      rgb.set([x * 255 / width, y * 255 / height, (x + y) & 0xFF], (y * width + x) * 3);
  return writePng(width, height, rgb);
}

if (group === "stale") {
  test("a photo 1:1 after one for cga is shown where it can be, not on cga", async () => {
    const { page, errors } = await openPage({ program: "showpic", machine: "vesa", speed: "max",
                                              keys: "1.2:x", shot: "1" });
    await settle(page);
    await page.locator("#target").selectOption("cga");
    await dropFile(page, "photo.png", photoPng());
    let state = await settle(page, 2);
    assert.equal(state.state, "paused");
    assert.equal(await page.locator("#machine").inputValue(), "cga");
    await page.evaluate(() => window.vpcTest.resume());
    await settle(page, 2);
    await page.locator("#target").selectOption("none");
    state = await settle(page, 3);
    // 200 x 150 at 256 colours: the plain VGA's mode 13h.
    assert.equal(await page.locator("#machine").inputValue(), "vga");
    assert.equal(state.state, "paused", state.messages.join(" / "));
    assert.deepEqual(state.messages, []);
    assert.equal(query(page).get("machine"), "vga");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a picture file of one's own is run again for a machine chosen and by Run", async () => {
    const picture = join(work, "MINE.EXE");
    execFileSync(join(nativeDir, "makepicture"), ["-o", picture]);
    const own = machine => spawnSync(
        join(nativeDir, "showpic"),
        ["--headless", `--picture=${picture}`, `--machine=${machine}`, "--keys=1.2:x",
         `--shot=1:${join(work, `own-${machine}.png`)}`]);
    const { page, errors } = await openPage({ program: "demo", machine: "vga", speed: "max",
                                              keys: "1.2:x", shot: "1" });
    await settle(page);
    await dropFile(page, "MINE.EXE", readFileSync(picture));
    await settle(page, 2);
    for (const [run, machine, how] of [[3, "et4000", "chosen"], [4, "et4000", "Run"],
                                       [5, "vesa", "chosen"]]) {
      if (how === "Run") await page.locator("#run").click();
      else await page.locator("#machine").selectOption(machine);
      const state = await settle(page, run);
      assert.equal(state.state, "paused", `${how} on ${machine}: ${state.messages.join(" / ")}`);
      own(machine);
      assertSamePicture(await canvasPicture(page),
                        readPng(readFileSync(join(work, `own-${machine}.png`))),
                        `the own picture ${how} on ${machine}`);
      assert.equal(await page.locator("#program").inputValue(), "picture");
      assert.equal(query(page).get("machine"), machine);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
}

if (group === "refusals") {
  test("a machine the page has not is refused, the menu and the URL keep a real one", async () => {
    const { page, errors } = await openPage({ program: "showpic", machine: "bogus",
                                              speed: "max" });
    const state = await settle(page);
    assert.equal(state.status, 64);
    assert.match(state.messages[0], /^machine=bogus: /);
    for (const machine of machines) assert.ok(state.messages[0].includes(machine), machine);
    assert.equal(await page.locator("#machine").inputValue(), "vesa");
    // Nothing of a picture: the canvas is black.
    const canvas = await canvasPicture(page);
    assert.ok(canvas.rgb.every(v => v === 0), "the canvas is black");
    await page.locator("#run").click();
    await page.waitForFunction(() => window.vpcTest.runs === 2);
    assert.equal(query(page).get("machine"), "vesa");
    assert.match(await page.title(), /^showpic on vesa/);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("an unknown program is refused with a message, and nothing runs", async () => {
    const { page, errors } = await openPage({ program: "xyz" });
    const state = await settle(page);
    assert.equal(state.state, "failed");
    assert.equal(state.runs, 0);
    assert.deepEqual(state.messages, ["program=xyz: the page runs demo or showpic"]);
    assert.equal(await page.locator("#program").inputValue(), "demo");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a refused value is said in a line of its own, with no command line's usage", async () => {
    const cases = [{ clock: "25:00:00" }, { keys: "1:NoSuchKey" }, { speed: "fast" },
                   { shot: "soon" }, { machine: "bogus" }];
    for (const values of cases) {
      const [[name, value]] = Object.entries(values);
      const { page, errors } = await openPage({ program: "showpic", ...values });
      const state = await settle(page);
      const what = `${name}=${value}`;
      assert.notEqual(state.status, 0, what);
      assert.ok(state.messages.length >= 1 && state.messages.length <= 2,
                `${what}: ${state.messages.length} lines: ${state.messages.join(" / ")}`);
      assert.ok(state.messages[0].startsWith(`${what}: `), `${what}: ${state.messages[0]}`);
      for (const m of state.messages)
        assert.doesNotMatch(m, /usage|--headless|--stdin|SIGINT|window/i, what);
      assert.deepEqual(errors, []);
      await page.close();
    }
  });
}

// The service worker's version and files, as the build wrote them in.
function workerOf(dir) {
  const text = readFileSync(join(dir, "sw.js"), "utf8");
  return { version: text.match(/^const version = "(\w+)";$/m)[1],
           files: JSON.parse(text.match(/^const pageFiles = (\[.*\]);$/m)[1]), text };
}

// The page's first visit in `context`: its run paused at its shot, its worker active with the
// files kept; the canvas then.
async function firstVisit(context, url) {
  const page = await context.newPage();
  page.setDefaultTimeout(waitMs);
  await page.goto(url);
  await page.waitForFunction(() => window.vpcTest.state === "paused");
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  return page;
}

async function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

if (group === "offline") {
  const demoQuery = "program=demo&clock=12:00:00&speed=max&shot=2";

  test("the worker keeps every file the page loads, by a hash of them all", async () => {
    const { version, files } = workerOf(pageDir);
    const summary = files.map(name => `${name} ${createHash("sha256")
        .update(readFileSync(join(pageDir, name))).digest("hex")}\n`).join("");
    assert.equal(version, createHash("sha256").update(summary).digest("hex").slice(0, 16),
                 "the version is the hash of the files as they are now");
    for (const name of ["index.html", "page.js", "page.css", "ansi_screen.js", "vpc.js",
                        "vpc.wasm", "cp437.fonts", "NIMREL.ANS", "SHOWPIC.EXE", "favicon.svg",
                        "manifest.webmanifest"])
      assert.ok(files.includes(name), name);
    const manifest = JSON.parse(readFileSync(join(pageDir, "manifest.webmanifest"), "utf8"));
    assert.ok(manifest.icons.some(icon => icon.src === "favicon.svg"));
    assert.equal(manifest.start_url, "./");
  });

  test("after one visit the page loads and runs the demo with the network off", async () => {
    const context = await served.browser.newContext(pageOptions);
    const errors = [];
    context.on("weberror", error => errors.push(error.error().message));
    const online = await firstVisit(context, `${served.url}?${demoQuery}`);
    const picture = await canvasPicture(online);
    await online.close();
    await context.setOffline(true);
    const page = await context.newPage();
    page.setDefaultTimeout(waitMs);
    await page.goto(`${served.url}?${demoQuery}`);
    const state = await settle(page);
    assert.equal(state.state, "paused", state.messages.join(" / "));
    assertSamePicture(await canvasPicture(page), picture, "the demo offline");
    // A file the page never had is not there offline, and the page says so.
    await page.goto(`${served.url}?program=showpic&picture=OTHER.EXE`);
    await page.waitForFunction(() => window.vpcTest.state === "failed");
    assert.match((await page.evaluate(() => window.vpcTest.messages))[0],
                 /^picture=OTHER\.EXE: cannot load it/);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a new build's files replace the kept ones", async () => {
    // The page's folder as the build made it, then as a later build would: index.html
    // changed, and so the worker's version.
    const folder = join(work, "page");
    cpSync(pageDir, folder, { recursive: true, preserveTimestamps: true });
    const server = await serve(folder);
    const context = await served.browser.newContext(pageOptions);
    const page = await firstVisit(context, `${server.url}?${demoQuery}`);
    const before = workerOf(folder);
    assert.deepEqual(await cacheNames(page), [`vpc-page-${before.version}`]);
    const html = readFileSync(join(folder, "index.html"), "utf8");
    writeFileSync(join(folder, "index.html"),
                  html.replace("<head>", `<head>\n<meta name="build" content="later">`));
    const later = "0123456789abcdef";
    writeFileSync(join(folder, "sw.js"), before.text.replace(before.version, later));
    rmSync(join(folder, "sw.js.br"));
    rmSync(join(folder, "sw.js.gz"));
    // The next visit finds the new worker; once it is active only its cache is left.
    await page.reload();
    const names = await until(() => cacheNames(page),
                              names => names.length === 1 && names[0] === `vpc-page-${later}`);
    assert.deepEqual(names, [`vpc-page-${later}`]);
    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => window.vpcTest.state === "paused");
    assert.equal(await page.locator('meta[name="build"]').getAttribute("content"), "later");
    await context.close();
    server.server.close();
  });
}
