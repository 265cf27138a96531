// The documentation's picture of the web page, and its check.
//
//   node page_picture.mjs shot PAGE_DIR OUT.png QUERY   the page at 1280 x 800 (English, UTC,
//                                                       one device pixel a CSS pixel) once its
//                                                       run pauses at the query's shot
//   node page_picture.mjs check PICTURE.png SCREEN.png  0 when PICTURE shows SCREEN (a native
//                                                       --shot) as the page's canvas: 4:3 at a
//                                                       whole scale, nearest-neighbour; else 1
//
// Chromium's text differs from version to version, so the check looks at the canvas alone.
import { readFileSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { contextOptions, launchBrowser, waitMs } from "./browser_setup.mjs";
import { readPng } from "./png.mjs";
import { serve } from "./serve.mjs";

export const viewport = { width: 1280, height: 800 };

async function shoot(pageDir, out, query) {
  const { url, server } = await serve(resolve(pageDir));
  const browser = await launchBrowser();
  try {
    const context = await browser.newContext(contextOptions(viewport));
    const page = await context.newPage();
    page.setDefaultTimeout(waitMs);
    await page.goto(`${url}?${query}`);
    await page.waitForFunction(() => ["paused", "ended", "failed"].includes(window.vpcTest?.state));
    const state = await page.evaluate(() => window.vpcTest.state);
    if (state !== "paused") throw new Error(`the page's run ${state} before its shot`);
    // The pointer off the controls and no caret: nothing hovered or blinking in the picture.
    await page.mouse.move(viewport.width - 1, viewport.height - 1);
    await page.evaluate(() => document.activeElement?.blur());
    writeFileSync(out, await page.screenshot({ caret: "hide", animations: "disabled" }));
  } finally {
    await browser.close();
    server.close();
  }
}

function pixel(picture, x, y) {
  const at = (y * picture.width + x) * 3;
  return (picture.rgb[at] << 16) | (picture.rgb[at + 1] << 8) | picture.rgb[at + 2];
}

// Whether row `y` of `shown` from column `left` on is row `row` of the screen widened `scale`
// times.
function rowMatches(shown, left, y, screen, row, scale) {
  for (let x = 0; x < screen.width * scale; ++x)
    if (pixel(shown, left + x, y) !== pixel(screen, Math.floor(x / scale), row)) return false;
  return true;
}

// The screen's rows with each run of equal rows as one: [first row, rows in the run].
function rowRuns(screen) {
  const runs = [];
  const same = (a, b) => screen.rgb.compare(screen.rgb, a * screen.width * 3,
                                            (a + 1) * screen.width * 3, b * screen.width * 3,
                                            (b + 1) * screen.width * 3) === 0;
  for (let row = 0; row < screen.height; ++row)
    if (runs.length && same(runs.at(-1)[0], row)) ++runs.at(-1)[1];
    else runs.push([row, 1]);
  return runs;
}

// Whether `shown` holds the screen at (left, top), `scale` times as wide and 4:3: the shown
// rows are the screen's in order, each at least once (whichever way Chromium rounds when it
// stretches the lines).
function screenAt(shown, left, top, screen, runs, scale) {
  const height = (screen.width * 3 / 4) * scale;
  if (left + screen.width * scale > shown.width || top + height > shown.height) return false;
  let run = 0, times = 0;
  for (let y = 0; y < height; ++y) {
    if (rowMatches(shown, left, top + y, screen, runs[run][0], scale)) {
      ++times;
      continue;
    }
    if (times < runs[run][1] || run + 1 >= runs.length) return false;
    if (!rowMatches(shown, left, top + y, screen, runs[++run][0], scale)) return false;
    times = 1;
  }
  return run === runs.length - 1 && times >= runs[run][1];
}

// Where (and at what scale) `shown` holds the screen, or null.
function findScreen(shown, screen) {
  const corner = pixel(screen, 0, 0), runs = rowRuns(screen);
  for (let scale = 1; screen.width * scale <= shown.width; ++scale)
    for (let top = 0; top < shown.height; ++top)
      for (let left = 0; left + screen.width * scale <= shown.width; ++left)
        if (pixel(shown, left, top) === corner && screenAt(shown, left, top, screen, runs, scale))
          return { left, top, scale };
  return null;
}

// An image as RGB, or a line saying why it cannot be read and status 65.
function readPicture(path) {
  try {
    return readPng(readFileSync(path));
  } catch (error) {
    console.error(`page_picture.mjs: ${path}: ${error.message} (8-bit RGB or RGBA PNG files only)`);
    process.exit(65);
  }
}

const [mode, ...args] = process.argv.slice(2);
if (mode === "shot" && args.length === 3) {
  try {
    await shoot(...args);
  } catch (error) {
    console.error(`page_picture.mjs: ${error.message}`);
    process.exit(1);
  }
} else if (mode === "check" && args.length === 2) {
  const [shown, screen] = args.map(readPicture);
  const found = findScreen(shown, screen);
  if (!found) {
    console.error(`${args[0]}: its canvas does not show ${args[1]} at a whole 4:3 scale`);
    process.exit(1);
  }
  console.log(`${args[0]}: the canvas at ${found.left},${found.top}, ${found.scale}x, 4:3`);
} else {
  console.error("usage: node page_picture.mjs shot PAGE_DIR OUT.png QUERY\n" +
                "       node page_picture.mjs check PICTURE.png SCREEN.png");
  process.exit(64);
}
