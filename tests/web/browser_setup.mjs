// What the browser tests show the page on, set rather than left to the browser's defaults
// (headless Chromium's screen is 800 x 600): a screen of 1280 x 900 (or the size a test
// names) at one device pixel a CSS pixel, the window as large as it, so that full screen is
// that screen; English, UTC; phones and tablets as touch screens. The page's own drawing uses
// no system fonts; the controls' layout does, and the tests measure it.
import { chromium } from "playwright-core";

export const machines = ["vesa", "vga", "paradise", "ati", "trident", "oak", "et4000", "ega",
                         "cga", "hercules", "mda"];
export const screenSize = { width: 1280, height: 900 };
export const contextOptions = (size = screenSize, touch = false) => ({
  viewport: size, screen: size, deviceScaleFactor: 1, locale: "en-US", timezoneId: "UTC",
  hasTouch: touch, isMobile: touch,
});
export const pageOptions = contextOptions();
// Deadlines for the page's work, generous: a loaded machine slows it many times over.
export const waitMs = 120000;

export function launchBrowser() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu",
           `--screen-info={${screenSize.width}x${screenSize.height}}`,
           `--window-size=${screenSize.width},${screenSize.height}`],
  });
}
