// What the browser tests read of the page through its test hook (window.vpcTest) and do to it
// as a user would: wait for a run to pause or end, read the canvas's pixels, drop a file;
// and the page and browser a test file shares.
import assert from "node:assert/strict";
import { after, before } from "node:test";
import { launchBrowser, waitMs } from "./browser_setup.mjs";
import { serve } from "./serve.mjs";

// The page served from `pageDir` and one browser, for a test file's tests: started before
// them and closed after them, then `cleanUp()`. Read `browser` and `url` in the tests.
export function servedPage(pageDir, cleanUp = () => {}) {
  const served = { browser: null, url: null };
  before(async () => {
    served.url = (await serve(pageDir)).url;
    served.browser = await launchBrowser();
  });
  after(async () => {
    await served.browser?.close();
    cleanUp();
  });
  return served;
}

// Waits until the page's run (its `run`th, or the last) pauses at a shot or ends; the hook's
// state then.
export async function settle(page, run = 0, timeout = waitMs) {
  await page.waitForFunction(
      run => window.vpcTest.runs >= run &&
             ["paused", "ended", "failed"].includes(window.vpcTest.state),
      run, { timeout });
  return page.evaluate(() => ({ ...window.vpcTest }));
}

// Polls `measure` until `done` holds of what it gives or the deadline passes; what it gave last.
export async function until(measure, done, timeout = waitMs) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await measure();
    if (done(value) || Date.now() > end) return value;
    await new Promise(resolve => setTimeout(resolve, 50));
  }
}

// The canvas's picture as the PC's worker drew it, as RGB bytes.
export async function canvasPicture(page) {
  const { width, height, rgba } = await page.evaluate(() => window.vpcTest.picture());
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i)
    for (let c = 0; c < 3; ++c) rgb[i * 3 + c] = rgba[i * 4 + c];
  return { width, height, rgb };
}

export function assertSamePicture(actual, expected, what) {
  assert.ok(expected, `${what}: the native run saved no picture`);
  assert.deepEqual([actual.width, actual.height], [expected.width, expected.height],
                   `${what}: size`);
  const differ = actual.rgb.findIndex((v, i) => v !== expected.rgb[i]);
  assert.ok(differ < 0, `${what}: first differing pixel at ` +
            `(${(differ / 3 | 0) % expected.width}, ${(differ / 3 | 0) / expected.width | 0})`);
}

// Drops a file on the page as the user's drag from the desktop would.
export async function dropFile(page, name, bytes) {
  const transfer = await page.evaluateHandle(({ name, data }) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], name));
    return transfer;
  }, { name, data: Array.from(bytes) });
  await page.dispatchEvent("main", "drop", { dataTransfer: transfer });
}
