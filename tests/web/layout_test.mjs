// The web page's layout, keys and touch in Debian's Chromium, headless: the PC's screen whole
// inside the viewport at the sizes people's screens have, 4:3 as on a monitor, the keyboard
// never trapped in the canvas, no serious accessibility fault, and a touch screen's keys.
//
//   node layout_test.mjs PAGE_DIR GROUP     GROUP: screens, keys or touch
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { test } from "node:test";
import assert from "node:assert/strict";
import { contextOptions, screenSize as desktop, waitMs } from "./browser_setup.mjs";
import { servedPage } from "./page_hook.mjs";

const [pageDir, group] = [resolve(process.argv[2]), process.argv[3]];
// Each context sets the screen it is shown on (contextOptions): its size, phones and tablets
// as touch screens.

const served = servedPage(pageDir);

async function openPage(size, query, touch = false) {
  const context = await served.browser.newContext(contextOptions(size, touch));
  const page = await context.newPage();
  page.setDefaultTimeout(waitMs);
  const errors = [];
  page.on("pageerror", error => errors.push(error.message));
  await page.goto(`${served.url}?${new URLSearchParams(query)}`);
  return { page, errors, close: () => context.close() };
}

// Waits until the page's `run`th run (or a later one) pauses at a shot or ends.
async function settle(page, run = 1) {
  await page.waitForFunction(
      run => window.vpcTest.runs >= run &&
             ["paused", "ended", "failed"].includes(window.vpcTest.state), run);
  return page.evaluate(() => ({ ...window.vpcTest }));
}

// The modes measured, each a run paused on it.
const modes = [
  { name: "320 x 200 (the demo's show)", size: [320, 200],
    query: { program: "demo", clock: "12:00:00", shot: "1" } },
  { name: "640 x 480 (showpic on vesa)", size: [640, 480],
    query: { program: "showpic", machine: "vesa", shot: "1" } },
  { name: "720 x 400 text (the demo's epilogue)", size: [720, 400],
    query: { program: "demo", clock: "23:59:58", keys: "1:Enter", shot: "2.5" } },
];

// Where the page puts the screen: the canvas's, the screen area's and the controls' boxes,
// the viewport's size and how wide the page's content is.
function measure(page) {
  return page.evaluate(() => {
    const box = id => {
      const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
               height: r.height };
    };
    const canvas = document.getElementById("screen");
    return { canvas: box("screen"), area: box("screen-area"), controls: box("controls"),
             ...window.vpcTest.screen, viewport: [innerWidth, innerHeight],
             contentWidth: document.documentElement.scrollWidth,
             rendering: getComputedStyle(canvas).imageRendering };
  });
}

// Where the page puts the controls and the console below the screen.
const narrow = (width, height) => width < 1200 || height < 600;

// The picture (its 2 px border inside) is whole inside the viewport and the screen area, 4:3,
// at a whole scale the next of which would not fit, or shrunk only where one does not fit.
function assertScreenFits(m, what) {
  const [vw, vh] = m.viewport;
  const inner = { left: m.canvas.left + 2, top: m.canvas.top + 2, right: m.canvas.right - 2,
                  bottom: m.canvas.bottom - 2 };
  const shown = [inner.right - inner.left, inner.bottom - inner.top];
  assert.ok(inner.left >= 0 && inner.top >= 0 && inner.right <= vw && inner.bottom <= vh,
            `${what}: ${JSON.stringify(inner)} inside the viewport ${vw} x ${vh}`);
  assert.ok(inner.left >= m.area.left && inner.right <= m.area.right &&
            inner.top >= m.area.top && inner.bottom <= m.area.bottom, `${what}: inside the area`);
  assert.ok(m.contentWidth <= vw, `${what}: the page is ${m.contentWidth} px wide`);
  const tall = m.width * 3 / 4;
  assert.ok(Math.abs(shown[0] * 3 - shown[1] * 4) <= 4, `${what}: 4:3, ${shown}`);
  const scale = shown[0] / m.width;
  if (scale >= 1) {
    assert.ok(Number.isInteger(scale) && shown[1] === tall * scale, `${what}: scale ${scale}`);
    // The room: the area's, or below its top where the page is narrow and scrolls; the hint
    // under the picture aside.
    const roomHeight = (narrow(vw, vh) ? vh - m.area.top : m.area.height) - 40;
    assert.ok((scale + 1) * m.width > m.area.width - 8 || (scale + 1) * tall > roomHeight,
              `${what}: ${scale + 1}x would fit too`);
  } else {
    assert.ok(m.width > vw || tall > vh, `${what}: shrunk to ${scale} though 1x fits`);
    assert.ok(shown[0] >= vw - 24 || shown[1] >= vh - 90, `${what}: shrunk more than needed`);
    assert.equal(m.rendering, "pixelated");
  }
}

const screens = [
  { name: "a phone upright", size: { width: 390, height: 844 }, touch: true },
  { name: "a phone on its side", size: { width: 844, height: 390 }, touch: true },
  { name: "a tablet upright", size: { width: 768, height: 1024 }, touch: true },
  { name: "a small laptop", size: { width: 1024, height: 768 } },
  { name: "a laptop", size: { width: 1280, height: 800 } },
  { name: "a desktop", size: { width: 1920, height: 1080 } },
  { name: "a 4K screen", size: { width: 3840, height: 2160 } },
];

if (group === "screens") {
  for (const screen of screens) {
    test(`${screen.name}, ${screen.size.width} x ${screen.size.height}: every mode whole on it`,
         async () => {
      for (const mode of modes) {
        const { page, errors, close } = await openPage(screen.size,
                                                       { ...mode.query, speed: "max" },
                                                       screen.touch);
        await settle(page);
        const m = await measure(page);
        assert.deepEqual([m.width, m.height], mode.size, mode.name);
        assertScreenFits(m, `${screen.name}, ${mode.name}`);
        // Where the page is narrow the controls are below the screen, not above it.
        if (narrow(screen.size.width, screen.size.height))
          assert.ok(m.controls.top >= m.canvas.bottom, `${mode.name}: the controls below`);
        // Square pixels on request: as the mode's own pixels say, still whole inside.
        await page.locator("#aspect").uncheck();
        const square = await measure(page);
        const ratio = square.canvas.width / square.canvas.height;
        assert.ok(Math.abs(ratio - (m.width + 4) / (m.height + 4)) < 0.02, "square pixels");
        assert.ok(square.canvas.right <= m.viewport[0] && square.canvas.bottom <= m.viewport[1]);
        assert.deepEqual(errors, []);
        await close();
      }
    });
  }

  test("4:3 by default: the CGA, EGA and Hercules screens as on a monitor", async () => {
    for (const [machine, size] of [["cga", [640, 200]], ["hercules", [720, 350]],
                                   ["ega", [640, 350]]]) {
      const { page, close } = await openPage(desktop, { program: "demo", machine,
                                                        clock: "12:00:00", speed: "max",
                                                        shot: "1" });
      await settle(page);
      const m = await measure(page);
      assert.deepEqual([m.width, m.height], size, machine);
      assert.equal(await page.locator("#aspect").isChecked(), true);
      assert.deepEqual([m.canvas.width - 4, m.canvas.height - 4],
                       [size[0], size[0] * 3 / 4], `${machine}: 4:3 at 1x`);
      await close();
    }
  });
}

// Two of the page's frames: what a key's handlers start has begun by then.
const frames = page => page.evaluate(() => new Promise(
    resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))));

// Which element has the focus.
const focused = page => page.evaluate(() => document.activeElement?.id ?? null);

if (group === "keys") {
  test("Tab goes to the PC; after Ctrl+Alt+Esc it moves on, and a click gives keys back",
       async () => {
    const { page, errors, close } = await openPage(desktop, { program: "showpic",
                                                              machine: "vga" });
    await page.waitForFunction(() => document.title.includes(" - "));
    await page.locator("#screen").click();
    // Tab alone is the PC's: showpic ends with it (status 9), the focus stays.
    await page.keyboard.press("Tab");
    let state = await settle(page);
    assert.equal(state.status, 9);
    assert.equal(await focused(page), "screen");

    // A fresh run: the chord, then Tab reaches the next control and the PC got neither.
    await page.locator("#run").click();
    await page.waitForFunction(() => window.vpcTest.runs === 2 && document.title.includes(" - "));
    assert.equal(await focused(page), "screen");
    assert.match(await page.locator("#focus-hint").textContent(), /Ctrl\+Alt\+Esc/);
    await page.keyboard.press("Control+Alt+Escape");
    await page.keyboard.press("Tab");
    assert.equal(await focused(page), "photo");
    // Back by Shift+Tab the canvas has the keys again; the chord lets them go once more.
    await page.keyboard.press("Shift+Tab");
    assert.equal(await focused(page), "screen");
    await page.keyboard.press("Control+Alt+Escape");
    await page.keyboard.press("Shift+Tab");
    assert.equal(await focused(page), "screenshot");
    assert.equal(await page.evaluate(() => window.vpcTest.state), "running");
    // Focused anew the canvas takes the keys again.
    await page.locator("#screen").click();
    await page.keyboard.press("q");
    state = await settle(page, 2);
    assert.equal(state.status, "q".charCodeAt(0));
    assert.deepEqual(errors, []);
    await close();
  });

  test("choosing in the menus by keyboard starts no run and keeps the focus", async () => {
    const { page, errors, close } = await openPage(desktop, { program: "demo", speed: "max",
                                                              shot: "1" });
    await settle(page);
    for (const id of ["program", "machine"]) {
      await page.locator(`#${id}`).focus();
      const before = await page.locator(`#${id}`).inputValue();
      await page.keyboard.press("ArrowDown");
      assert.notEqual(await page.locator(`#${id}`).inputValue(), before, `${id}: chosen`);
      await page.keyboard.press("ArrowUp");
      assert.equal(await focused(page), id);
    }
    await frames(page);
    assert.equal(await page.evaluate(() => window.vpcTest.runs), 1, "no run started");
    // Run starts one, with what the menus show.
    await page.locator("#machine").focus();
    await page.keyboard.press("ArrowDown");
    const machine = await page.locator("#machine").inputValue();
    await page.locator("#run").focus();
    await page.keyboard.press("Enter");
    await settle(page, 2);
    assert.match(await page.title(), new RegExp(`^demo on ${machine}`));
    // "A picture file of your own", chosen by keys: Run asks for the file first.
    await page.locator("#program").focus();
    await page.keyboard.press("End");
    assert.equal(await page.locator("#program").inputValue(), "picture");
    const chooser = page.waitForEvent("filechooser");
    await page.locator("#run").focus();
    await page.keyboard.press("Enter");
    await chooser;
    await frames(page);
    assert.equal(await page.evaluate(() => window.vpcTest.runs), 2, "no run before the file");
    assert.deepEqual(errors, []);
    await close();
  });

  test("the canvas is named by its program, machine and mode; axe finds nothing moderate",
       async () => {
    const axe = readFileSync(join(import.meta.dirname, "node_modules/axe-core/axe.min.js"),
                             "utf8");
    for (const [size, touch] of [[desktop, false], [{ width: 390, height: 844 }, true]]) {
      const { page, errors, close } = await openPage(size, { program: "demo", machine: "ega",
                                                             clock: "12:00:00", speed: "max",
                                                             shot: "1" }, touch);
      await settle(page);
      assert.equal(await page.locator("#screen").getAttribute("role"), "application");
      assert.match(await page.locator("#screen").getAttribute("aria-label"),
                   /^The PC's screen: demo on ega - mode 03h, 80 x 25 text \(640 x 350 pixels\)$/);
      // axe is added past the page's policy (as a tool, not a script of the page).
      await page.evaluate(axe);
      const violations = await page.evaluate(async () =>
          (await window.axe.run(document)).violations
              .filter(v => ["moderate", "serious", "critical"].includes(v.impact))
              .map(v => `${v.id}: ${v.nodes.map(n => n.target.join(" ")).join(", ")}`));
      assert.deepEqual(violations, [], `${size.width} x ${size.height}`);
      assert.deepEqual(errors, []);
      await close();
    }
  });
}

if (group === "touch") {
  const phone = { width: 390, height: 844 };

  test("on a touch screen a tap on the PC's screen is Space", async () => {
    const { page, errors, close } = await openPage(phone, { program: "showpic",
                                                            machine: "vga" }, true);
    await page.waitForFunction(() => document.title.includes(" - "));
    assert.equal(await page.locator("#touch-keys").isVisible(), true);
    await page.locator("#screen").tap();
    const state = await settle(page);
    assert.equal(state.status, 32);
    assert.deepEqual(errors, []);
    await close();
  });

  test("the touch key row: Esc, Enter, and the device's keyboard typing to the PC", async () => {
    const { page, errors, close } = await openPage(phone, { program: "showpic",
                                                            machine: "vga" }, true);
    await page.waitForFunction(() => document.title.includes(" - "));
    await page.locator("#touch-keys button", { hasText: "Esc" }).tap();
    assert.equal((await settle(page)).status, 27);
    for (const [run, press, status] of [[2, "Enter", 13], [3, "Keyboard", "k".charCodeAt(0)]]) {
      await page.locator("#run").tap();
      await page.waitForFunction(run => window.vpcTest.runs === run &&
                                        document.title.includes(" - "), run);
      await page.locator("#touch-keys button", { hasText: press }).tap();
      if (press === "Keyboard") {
        assert.equal(await focused(page), "touch-input");
        await page.keyboard.insertText("k");
      }
      assert.equal((await settle(page, run)).status, status, press);
    }
    assert.deepEqual(errors, []);
    await close();
  });

  test("a screen with no touch shows no touch keys, and a click is no key", async () => {
    const { page, close } = await openPage(desktop, { program: "showpic", machine: "vga" });
    await page.waitForFunction(() => document.title.includes(" - "));
    assert.equal(await page.locator("#touch-keys").isVisible(), false);
    // A Space from the click would come before the "q" and end showpic with 32.
    await page.locator("#screen").click();
    await page.keyboard.press("q");
    assert.equal((await settle(page)).status, "q".charCodeAt(0));
    await close();
  });
}
