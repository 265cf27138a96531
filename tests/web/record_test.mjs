// The page's Record button in Debian's Chromium, headless: a press by the pointer or the
// keyboard starts a WebM video of the PC's screen and a second one (or the run's end) stops
// it and downloads it as recording-NNN.webm; read back by ffprobe, the video has the
// screen's size as the page shows it (4:3, 480 lines or more), lasts as long as it was
// recorded, with frames at a steady rate also while the picture stands still, and shows
// the picture the canvas shows. A browser without what recording needs shows the button
// disabled, saying why.
//
//   node record_test.mjs PAGE_DIR GROUP     GROUP: presses, still or unsupported
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { test } from "node:test";
import assert from "node:assert/strict";
import { pageOptions, waitMs } from "./browser_setup.mjs";
import { canvasPicture, servedPage } from "./page_hook.mjs";

const [pageDir, group] = [resolve(process.argv[2]), process.argv[3]];

const served = servedPage(pageDir);

// Notes when the page's recorder starts and stops (performance.now()), in the page: the
// time a video should last.
function timeRecorders() {
  window.recorderCalls = [];
  for (const name of ["start", "stop"]) {
    const original = MediaRecorder.prototype[name];
    MediaRecorder.prototype[name] = function (...args) {
      window.recorderCalls.push({ name, ms: performance.now() });
      return original.apply(this, args);
    };
  }
}

async function openPage(query, initScript = timeRecorders) {
  const context = await served.browser.newContext({ ...pageOptions, acceptDownloads: true });
  await context.addInitScript(initScript);
  const page = await context.newPage();
  page.setDefaultTimeout(waitMs);
  const errors = [];
  page.on("pageerror", error => errors.push(error.message));
  await page.goto(`${served.url}?${new URLSearchParams(query)}`);
  return { page, errors, close: () => context.close() };
}

// The program's own title is there once it runs and has set its mode.
const programTitled = page => page.waitForFunction(() => document.title.includes(" - "));
// Until the button shows the recording's clock at `clock` ("0:03"), by the page's own time.
const recordingReaches = (page, clock) => page.waitForFunction(
    clock => document.getElementById("record").textContent.includes(`(${clock})`), clock);
const focused = page => page.evaluate(() => document.activeElement?.id ?? null);
// The size of the picture the canvas shows, as the PC's worker last drew it.
const canvasSize = page => page.evaluate(() => [window.vpcTest.screen.width,
                                                window.vpcTest.screen.height]);
const button = async page => ({
  pressed: await page.locator("#record").getAttribute("aria-pressed"),
  label: await page.locator("#record").textContent(),
});

// The span of the page's last recording, from its start to its stop, in seconds.
async function recordedSeconds(page) {
  const calls = await page.evaluate(() => window.recorderCalls);
  const start = calls.findLast(c => c.name === "start");
  const stop = calls.findLast(c => c.name === "stop");
  assert.ok(start && stop && stop.ms > start.ms, JSON.stringify(calls));
  return (stop.ms - start.ms) / 1000;
}

// A downloaded recording as ffprobe reads it: its codec, size, duration and frames' times.
function probe(file) {
  const bytes = readFileSync(file);
  assert.deepEqual([...bytes.subarray(0, 4)], [0x1A, 0x45, 0xDF, 0xA3], "EBML magic");
  assert.ok(bytes.subarray(0, 64).includes("webm"), "the EBML DocType webm");
  const info = JSON.parse(execFileSync(
      "ffprobe", ["-v", "error", "-select_streams", "v:0", "-show_entries",
                  "stream=codec_name,width,height:format=duration:packet=pts_time", "-of", "json",
                  file], { encoding: "utf8" }));
  const [stream] = info.streams;
  return { codec: stream.codec_name, size: [stream.width, stream.height],
           seconds: Number(info.format.duration),
           frames: info.packets.map(p => Number(p.pts_time)) };
}

// The video lasts from its first frame to its last: at most the recorder's span (frames
// are stamped by when they were taken, between its start and stop; 50 ms over for a frame's
// length and rounding), and at most 0.3 s less. The first frame comes at the page's next
// rendering after the start and the last at the one before the stop, two frames apart
// (33 ms) on an idle machine; the rest is room for a loaded one's late frames. Frames come
// at the page's frames, 60 a second here; at least 15 on average (a loaded machine's
// renderer lags) shows that they came all along, also over a still picture.
function assertRecorded(video, size, seconds, what) {
  assert.equal(video.codec, "vp9", `${what}: VP9, which Chromium records`);
  assert.deepEqual(video.size, size, `${what}: the frame's size`);
  assert.ok(video.seconds <= seconds + 0.05 && video.seconds >= seconds - 0.3,
            `${what}: ${video.seconds} s for a recording of ${seconds.toFixed(3)} s`);
  assert.ok(Math.max(...video.frames) >= video.seconds - 0.05, `${what}: frames to the end`);
  assert.ok(video.frames.length >= 15 * seconds,
            `${what}: ${video.frames.length} frames in ${seconds.toFixed(3)} s`);
}

// The video's picture at `seconds` as width x height RGB bytes (ffmpeg decodes it).
function frameAt(file, seconds, [width, height]) {
  return execFileSync("ffmpeg", ["-v", "error", "-ss", String(seconds), "-i", file,
                                 "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24",
                                 "-s", `${width}x${height}`, "-"], { maxBuffer: 64 << 20 });
}

// Peak signal to noise of two RGB pictures of the same size, in dB.
function psnr(a, b) {
  assert.equal(a.length, b.length, "the pictures' sizes");
  let sum = 0;
  for (let i = 0; i < a.length; ++i) sum += (a[i] - b[i]) ** 2;
  return sum ? 10 * Math.log10(255 * 255 * a.length / sum) : Infinity;
}

// The recording the next press (or the run's end) downloads: its name and file.
async function downloadOf(page, press) {
  const download = page.waitForEvent("download");
  await press();
  const done = await download;
  return { name: done.suggestedFilename(), path: await done.path() };
}

if (group === "presses") {
  test("Record by the pointer keeps the screen's focus; by Tab and Enter it stops and saves",
       async () => {
    const { page, errors, close } = await openPage({ program: "demo", clock: "12:00:00" });
    await programTitled(page);
    await page.locator("#screen").click();
    assert.deepEqual(await canvasSize(page), [320, 200], "the demo's show");
    // The frame: the screen as the page shows it, at a whole scale of 480 lines or more.
    for (const [screen, fourThree, frame] of [
      [[320, 200], true, [640, 480]], [[640, 480], true, [640, 480]],
      [[720, 400], true, [720, 540]], [[640, 350], true, [640, 480]],
      [[720, 348], true, [720, 540]], [[640, 200], true, [640, 480]],
      [[320, 200], false, [960, 600]], [[720, 400], false, [1440, 800]],
    ]) {
      const made = await page.evaluate(([[w, h], f]) => ScreenRecorder.frameSize(w, h, f),
                                       [screen, fourThree]);
      assert.deepEqual([made.width, made.height], frame, `${screen} ${fourThree ? "4:3" : "1:1"}`);
    }
    const size = [640, 480];
    await page.locator("#record").click();
    assert.equal(await focused(page), "screen", "the PC keeps the keys");
    assert.deepEqual(await button(page), { pressed: "true", label: "Stop recording (0:00)" });
    await recordingReaches(page, "0:03");

    // A keyboard user: the keys given back to the page, Shift+Tab reaches the button.
    await page.keyboard.press("Control+Alt+Escape");
    await page.keyboard.press("Shift+Tab");
    assert.equal(await focused(page), "screenshot");
    await page.keyboard.press("Shift+Tab");
    assert.equal(await focused(page), "record");
    const first = await downloadOf(page, () => page.keyboard.press("Enter"));
    assert.equal(first.name, "recording-001.webm");
    assertRecorded(probe(first.path), size, await recordedSeconds(page), "stopped by Enter");
    assert.equal(await focused(page), "record");
    assert.deepEqual(await button(page), { pressed: "false", label: "Record" });
    const link = page.locator("#recording");
    assert.equal(await link.isVisible(), true);
    assert.equal(await link.getAttribute("download"), "recording-001.webm");
    assert.match(await link.textContent(), /^recording-001\.webm \(0:0[34], \d+\.\d MB\)$/);

    // Space starts the next; the program's end stops it. The epilogue's 720 x 400 text is
    // scaled into the frame the recording began with.
    await page.keyboard.press("Space");
    assert.equal((await button(page)).pressed, "true");
    await page.locator("#screen").click();
    const second = await downloadOf(page, async () => {
      await recordingReaches(page, "0:01");
      await page.keyboard.press("x");
      await page.waitForFunction(() => window.vpcTest.screen.width === 720);
      await page.keyboard.press("x");
    });
    assert.equal(await page.evaluate(() => window.vpcTest.state), "ended");
    assert.equal(second.name, "recording-002.webm");
    assertRecorded(probe(second.path), size, await recordedSeconds(page), "stopped by the end");
    assert.deepEqual(await button(page), { pressed: "false", label: "Record" });
    assert.equal(await link.getAttribute("download"), "recording-002.webm");
    assert.equal(await focused(page), "screen");
    assert.deepEqual(errors, []);
    await close();
  });
}

if (group === "still") {
  test("a still picture is recorded at a steady rate until the run ends", async () => {
    // showpic's picture stands until the key at virtual second 4 ends the run.
    const { page, errors, close } = await openPage({ program: "showpic", machine: "vesa",
                                                     keys: "4:x" });
    await programTitled(page);
    // The picture's mode comes after the program's title (the viewer starts in text mode).
    await page.waitForFunction(() => window.vpcTest.screen.height === 480);
    const size = await canvasSize(page);
    assert.deepEqual(size, [640, 480]);
    let shown = null;
    const recording = await downloadOf(page, async () => {
      await page.locator("#record").click();
      await recordingReaches(page, "0:01");
      shown = await canvasPicture(page);
    });
    assert.equal(await page.evaluate(() => window.vpcTest.state), "ended");
    assert.equal(recording.name, "recording-001.webm");
    const seconds = await recordedSeconds(page);
    assert.ok(seconds > 2, `recorded for ${seconds} s of the picture's 4`);
    const video = probe(recording.path);
    assertRecorded(video, size, seconds, "the still picture");
    // The video shows the screen's picture (VP9 is lossy: near it, not equal).
    const quality = psnr(frameAt(recording.path, video.seconds / 2, size), shown.rgb);
    assert.ok(quality >= 30, `the video's picture is ${quality.toFixed(1)} dB from the screen's`);
    assert.deepEqual(await button(page), { pressed: "false", label: "Record" });
    assert.deepEqual(errors, []);
    await close();
  });
}

if (group === "unsupported") {
  test("without what recording needs the button is disabled and says why", async () => {
    for (const [lacking, initScript] of [
      ["MediaRecorder", () => delete window.MediaRecorder],
      ["canvas.captureStream", () => delete HTMLCanvasElement.prototype.captureStream],
      ["WebM video", () => MediaRecorder.isTypeSupported = () => false],
    ]) {
      const { page, errors, close } = await openPage({ program: "demo", clock: "12:00:00" },
                                                     initScript);
      await programTitled(page);
      const record = page.locator("#record");
      assert.equal(await record.isDisabled(), true, lacking);
      assert.match(await record.getAttribute("title"),
                   new RegExp(`^Recording is not possible in this browser: it has no ${lacking}`));
      assert.equal(await page.evaluate(() => window.vpcTest.state), "running", lacking);
      assert.deepEqual(errors, [], lacking);
      await close();
    }
  });

  test("a browser that records no VP9 records VP8", async () => {
    const { page, errors, close } = await openPage({ program: "demo", clock: "12:00:00" }, () => {
      const supported = MediaRecorder.isTypeSupported.bind(MediaRecorder);
      MediaRecorder.isTypeSupported = type => !/vp9/i.test(type) && supported(type);
    });
    await programTitled(page);
    await page.locator("#record").click();
    await recordingReaches(page, "0:01");
    const recording = await downloadOf(page, () => page.locator("#record").click());
    const video = probe(recording.path);
    assert.equal(video.codec, "vp8");
    assert.deepEqual(video.size, [640, 480], "the show 4:3 at twice its size");
    assert.deepEqual(errors, []);
    await close();
  });
}
