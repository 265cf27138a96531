// The page: runs demo or showpic on the virtual PC, a fresh instance for every run, with the
// canvas as the screen. The PC runs in its own worker (pc_worker.js), which draws on the
// canvas; this thread keeps the controls, the panels and the canvas's size on the page.
//
// A run is described by the page's URL, so that it can be shared and repeated:
//   ?program=demo|showpic  &machine=NAME  &clock=HH:MM:SS  &keys=T:KEY,...  &speed=F|max
//   &args=SWITCHES (showpic's command tail)  &picture=FILE.EXE (a picture file beside the page)
//   &shot=T,T,... (virtual seconds at which the run pauses with that moment's display on the
//   canvas, as `--shot` takes it)
// window.vpcTest is the hook tests wait on: its state ("running", "paused" at a shot,
// "ended"), how many runs began, the virtual second of the last pause, the exit status, the
// messages and the console's output (with its ANSI sequences) and the rows of the console's
// screen (`consoleRows()`), and when the page first drew a picture (ms since load);
// the last photo decoded (its name, size and RGBA pixels) and the picture made of it; and
// `screen`, the size of the picture the canvas shows, and `picture()`, the canvas's pixels
// as the worker drew them ({width, height, rgba}).
"use strict";

const machines = ["vesa", "vga", "paradise", "ati", "trident", "oak", "et4000", "ega", "cga",
                  "hercules", "mda"];
const programs = ["demo", "showpic"];
const pictureNamePattern = /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/;

const elements = {};
for (const id of ["program", "picture-file", "machine", "args", "run", "scale", "aspect",
                  "fullscreen", "screenshot", "screen", "screen-area", "console", "messages",
                  "status", "photo", "photo-file", "target", "fit", "square", "bits", "dither",
                  "strength", "background", "lines", "download"])
  elements[id] = document.getElementById(id);
const canvas = elements.screen;
const consoleScreen = new AnsiScreen(elements.console);
let consoleDrawPending = false;
// The size of the picture on the canvas, as the worker last drew it.
const screen = { width: canvas.width, height: canvas.height };

const hook = window.vpcTest = {
  state: "loading", runs: 0, virtualSeconds: 0, shot: null, status: null, messages: [],
  console: "", firstFrameMs: null, photo: null, converted: null,
  resume() {},
  consoleRows: () => consoleScreen.text(),
  screen,
  picture: () => askWorker("picture").then(({ width, height, rgba }) =>
      ({ width, height, rgba: Array.from(rgba) })),
};

// ---- the PC's worker: it loads the module and the files every run needs --------------------
const pcWorker = window.vpcWorker ?? new Worker("pc_worker.js");
// Its answers to the page (loaded, pictures), and what it says of the current run.
const workerAnswers = {};
pcWorker.onmessage = ({ data }) => {
  if (data.run === undefined) workerAnswers[data.type]?.(data);
  else if (data.run === currentRun?.id) runMessages[data.type](currentRun, data);
};
{
  const offscreen = canvas.transferControlToOffscreen();
  pcWorker.postMessage({ type: "canvas", canvas: offscreen, timeOrigin: performance.timeOrigin },
                       [offscreen]);
}
const workerLoaded = new Promise((resolve, reject) => {
  workerAnswers.loaded = ({ module }) => {
    files.wasm = module;
    resolve();
  };
  workerAnswers.failed = ({ reason }) => reject(new Error(reason));
  pcWorker.addEventListener("error", event => reject(new Error(event.message)));
});

// Questions to the worker (the canvas's pixels, a PNG of them), answered in order.
let lastRequest = 0;
const pendingRequests = new Map();
function askWorker(type) {
  const request = ++lastRequest;
  pcWorker.postMessage({ type, request });
  return new Promise(resolve => pendingRequests.set(request, resolve));
}
function answered(answer) {
  pendingRequests.get(answer.request)?.(answer);
  pendingRequests.delete(answer.request);
}
workerAnswers.picture = answered;
workerAnswers.png = answered;

// ---- files the runs share -------------------------------------------------------------------
const files = { wasm: null, picture: null };

async function fetchBytes(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

// The delivered picture, fetched at once; a run of the demo need not wait for it.
const deliveredPicture = fetchBytes("SHOWPIC.EXE");
deliveredPicture.catch(() => {});

// ---- the messages and the console panel: text nodes only, never markup ---------------------
function message(text) {
  hook.messages.push(text);
  const line = document.createElement("p");
  line.textContent = text;
  elements.messages.append(line);
}

function clearPanels() {
  consoleScreen.reset();
  elements.messages.textContent = "";
  hook.messages = [];
  hook.console = "";
}

function setStatus(text) {
  elements.status.textContent = text;
}

// ---- the picture's size on the page ---------------------------------------------------------
// As the desktop window shows it: 4:3 (the picture's width by three quarters of it) when
// the aspect correction is on, at the largest whole scale that fits the room, or shrunk with
// its proportions when not even one does (a phone). The room is the screen area's, or on
// narrow screens, where the area is as tall as its content, the viewport's height.
function screenRoom() {
  const area = elements["screen-area"];
  const stacked = getComputedStyle(area.parentElement).flexDirection === "column";
  const height = stacked && document.fullscreenElement !== area ? window.innerHeight
                                                               : area.clientHeight;
  return { width: area.clientWidth - 8, height: height - belowScreenHeight() };
}

// What the area shows under the canvas (the hint, the touch keys) and the canvas's border.
function belowScreenHeight() {
  let below = 4;
  for (const id of ["focus-hint", "touch-keys"]) {
    const element = document.getElementById(id);
    if (element.offsetParent === null) continue;
    const style = getComputedStyle(element);
    below += element.offsetHeight + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
  }
  return Math.max(40, Math.ceil(below));
}

// The largest scale of `width` x `height` in `room`: whole when one fits, else fractional.
function largestScale(width, height, room) {
  const fraction = Math.min(room.width / width, room.height / height);
  return fraction >= 1 ? Math.floor(fraction) : Math.max(fraction, 0.05);
}

function fitCanvas() {
  const { width, height } = screen;
  const shownHeight = elements.aspect.checked ? width * 3 / 4 : height;
  const largest = largestScale(width, shownHeight, screenRoom());
  refreshScaleChoices(Math.max(1, Math.floor(largest)));
  const chosen = elements.scale.value === "fit" ? largest : Number(elements.scale.value);
  canvas.style.width = `${Math.floor(width * chosen)}px`;
  canvas.style.height = `${Math.floor(shownHeight * chosen)}px`;
  labelScreen();
}

function refreshScaleChoices(largest) {
  const select = elements.scale;
  const wanted = Math.max(largest, 4);
  if (select.options.length === wanted + 1) return;
  const chosen = select.value;
  while (select.options.length > 1) select.remove(1);
  for (let s = 1; s <= wanted; ++s) select.add(new Option(`${s}×`, String(s)));
  select.value = [...select.options].some(o => o.value === chosen) ? chosen : "fit";
}

// ---- keys: from the canvas only, while it has the focus -------------------------------------
const specialKeys = {
  Escape: "Esc", Enter: "Enter", " ": "Space", Tab: "Tab", Backspace: "Backspace",
  ArrowUp: "Up", ArrowDown: "Down", ArrowLeft: "Left", ArrowRight: "Right", Home: "Home",
  End: "End", PageUp: "PgUp", PageDown: "PgDn", Insert: "Ins", Delete: "Del",
};

// The key's name as --keys names keys, or null for keys the PC does not get alone
// (modifiers, dead keys, characters beyond ASCII).
function keyName(event) {
  let name = specialKeys[event.key];
  if (!name && /^F([1-9]|1[0-2])$/.test(event.key)) name = event.key;
  if (!name && event.key.length === 1 && event.key >= " " && event.key <= "~") name = event.key;
  if (!name) return null;
  let prefix = "";
  if (event.ctrlKey) prefix += "Ctrl+";
  if (event.altKey) prefix += "Alt+";
  if (event.shiftKey && name.length > 1) prefix += "Shift+";
  return prefix + name;
}

let currentRun = null;

// A key for the running program, from the keyboard, a tap or the touch keys.
function sendKey(name) {
  if (currentRun) pcWorker.postMessage({ type: "key", run: currentRun.id, name });
}

// Ctrl+Alt+Esc, which DOS programs have no use for, gives the keys back to the page: while
// the canvas keeps the focus after it, Tab and Shift+Tab move on as anywhere on the page.
// The keys go to the PC again once the canvas is focused anew.
const releaseChord = event => event.key === "Escape" && event.ctrlKey && event.altKey;

function setKeysReleased(released) {
  canvas.classList.toggle("released", released);
}

function onScreenKey(event) {
  if (releaseChord(event)) {
    event.preventDefault();
    setKeysReleased(true);
    return;
  }
  if (canvas.classList.contains("released")) return;
  const name = keyName(event);
  if (name === null || !currentRun) return;
  event.preventDefault();
  sendKey(name);
}

canvas.addEventListener("keydown", onScreenKey);
canvas.addEventListener("focus", () => setKeysReleased(false));
canvas.addEventListener("mousedown", () => {
  setKeysReleased(false);
  canvas.focus();
});

// The canvas's name for assistive technology: the program, its machine and its mode, as the
// program titles its screen.
function labelScreen() {
  canvas.setAttribute("aria-label", `The PC's screen: ${document.title} ` +
                                    `(${screen.width} x ${screen.height} pixels)`);
}
new MutationObserver(labelScreen).observe(document.querySelector("title"),
                                          { childList: true, characterData: true, subtree: true });

// A menu changed by its keys (arrows, letters) only shows the choice: a run starts on Run.
// A choice made with the pointer starts one at once.
const choosingByKeys = new WeakSet();
function trackChoosing(select) {
  select.addEventListener("keydown", () => choosingByKeys.add(select));
  select.addEventListener("pointerdown", () => choosingByKeys.delete(select));
}
const chosenByPointer = select => !choosingByKeys.has(select);

// Run: with "a picture file of your own" chosen and none given yet (by keys, say), first the
// file to show.
function runOrChoosePicture() {
  if (elements.program.value === "picture" && !ownPicture) elements["picture-file"].click();
  else runChosen();
}

// ---- touch screens: a tap on the screen is Space; a row of keys and the device's keyboard --
const touchScreen = () => matchMedia("(pointer: coarse)").matches || "ontouchstart" in window;

function setUpTouch() {
  if (!touchScreen()) return;
  const row = document.getElementById("touch-keys");
  const typing = document.getElementById("touch-input");
  row.hidden = false;
  canvas.addEventListener("pointerdown", event => {
    if (event.pointerType === "touch") sendKey("Space");
  });
  for (const button of row.querySelectorAll("button[data-key]"))
    button.addEventListener("click", () => sendKey(button.dataset.key));
  document.getElementById("touch-typing").addEventListener("click", () => typing.focus());
  // The device's keyboard types characters (input), and Enter and Backspace (keydown).
  typing.addEventListener("input", () => {
    for (const character of typing.value)
      if (character >= " " && character <= "~") sendKey(character === " " ? "Space" : character);
    typing.value = "";
  });
  typing.addEventListener("keydown", event => {
    const name = { Enter: "Enter", Backspace: "Backspace", Escape: "Esc" }[event.key];
    if (!name) return;
    event.preventDefault();
    sendKey(name);
  });
  fitCanvas();
}

// ---- a run ----------------------------------------------------------------------------------
// What the worker says of a run; of a run that was replaced by another, nothing is heard.
const runMessages = {
  size(run, { width, height }) {
    Object.assign(screen, { width, height });
    fitCanvas();
  },
  drawn(run, { presented, atMs }) {
    run.drawn = true;
    if (presented) run.presented = true;
    if (hook.firstFrameMs === null) {
      hook.firstFrameMs = atMs;
      setTimeout(registerOffline);
    }
  },
  title(run, { title }) {
    document.title = title;
  },
  shot(run, { name, virtualSeconds }) {
    hook.resume = () => {
      hook.resume = () => {};
      hook.state = "running";
      pcWorker.postMessage({ type: "resume", run: run.id });
    };
    Object.assign(hook, { state: "paused", shot: name, virtualSeconds });
    setStatus(`paused at virtual second ${virtualSeconds.toFixed(2)}`);
  },
  console(run, { text }) {
    hook.console += text;
    consoleScreen.write(text);
    if (consoleDrawPending) return;
    consoleDrawPending = true;
    requestAnimationFrame(() => {
      consoleDrawPending = false;
      consoleScreen.draw();
    });
  },
  print(run, { text }) {
    message(text);
  },
  printErr(run, { text }) {
    message(inUrlTerms(text, run.settings));
  },
  ended(run, { status }) {
    showRunEnd(run, status);
    registerOffline();
  },
};
// The run's command line: the program, then host options as the Linux programs take them.
function commandLine(settings) {
  const args = [settings.program === "demo" ? "demo" : "showpic", "--console=ansi",
                "--drive-c=/c"];
  if (settings.machine) args.push(`--machine=${settings.machine}`);
  if (settings.clock) args.push(`--clock=${settings.clock}`);
  if (settings.keys) args.push(`--keys=${settings.keys}`);
  if (settings.speed) args.push(`--speed=${settings.speed}`);
  for (const t of settings.shots) args.push(`--shot=${t}:shot-${t}.png`);
  if (settings.program !== "demo") {
    args.push(`--picture=${settings.pictureName}`);
    args.push(...settings.args.split(" ").filter(a => a));
  }
  return args;
}

// ---- a run's start and end ------------------------------------------------------------------
const pageTitle = document.title;
const defaultMachine = "vesa";

// A run's name, as the native window's title gives it, until the program gives its own.
function runTitle(run) {
  return `${run.program} on ${run.machine}`;
}

// Black, and no run draws on it any more.
function clearCanvas() {
  pcWorker.postMessage({ type: "clear" });
}

// The run's end as it stands: the canvas has the display's last state (web_host.cpp draws it);
// one that drew nothing (refused before the PC started) leaves no older picture behind. A
// run that failed says how it ended in Messages, with the first words the PC's console said
// (the reason; a usage text may follow it there), or, if it said none and showed nothing,
// with its status alone.
function showRunEnd(run, status) {
  Object.assign(hook, { state: "ended", status });
  recorder.runEnded();
  setStatus(`${runTitle(run)} ended with exit status ${status}`);
  if (!run.drawn) clearCanvas();
  if (status === 0) return;
  const words = consoleScreen.text().find(line => line.trim())?.trim();
  if (words) message(`${runTitle(run)} ended with exit status ${status}: ${words}`);
  else if (!run.presented) message(`${runTitle(run)} ended with exit status ${status}`);
}

// A run the page refuses itself (its URL's values): said, and nothing of an older run kept.
function refuseRun(reason) {
  currentRun = null;
  registerOffline();
  clearPanels();
  message(reason);
  clearCanvas();
  document.title = pageTitle;
  hook.state = "failed";
  setStatus(`nothing to run: ${reason}`);
}

// A refusal of a host option the page made of a URL value, said of that value: "shot=soon: the
// time ..." for "showpic: --shot=soon:shot-soon.png: the time ...". Other messages as they are.
function inUrlTerms(text, settings) {
  const given = [["machine", settings.machine, settings.machine],
                 ...["clock", "keys", "speed"].map(name => [name, settings[name], settings[name]]),
                 ...settings.shots.map(t => ["shot", t, `${t}:shot-${t}.png`])];
  for (const [name, value, option] of given) {
    const said = `${settings.program}: --${name}=${option}: `;
    if (value && text.startsWith(said)) return `${name}=${value}: ${text.slice(said.length)}`;
  }
  return text;
}

function urlRefusal(settings) {
  if (!programs.includes(settings.program))
    return `program=${settings.program}: the page runs ${programs.join(" or ")}`;
  return null;
}

let lastRun = 0;

function startRun(settings, freshPanels = true) {
  const run = { id: ++lastRun, program: settings.program,
                machine: settings.machine || defaultMachine, settings, drawn: false,
                presented: false };
  currentRun = run;
  if (freshPanels) clearPanels();
  consoleScreen.reset();
  hook.console = "";
  Object.assign(hook, { state: "running", shot: null, status: null, virtualSeconds: 0 });
  ++hook.runs;
  document.title = runTitle(run);
  setStatus(`${runTitle(run)} running`);
  const picture = settings.program === "demo" ? null
                                               : { name: settings.pictureName,
                                                   bytes: settings.pictureBytes };
  pcWorker.postMessage({ type: "run", run: run.id, args: commandLine(settings), picture });
}

// ---- settings: the URL's, the controls' -----------------------------------------------------
function settingsFromUrl() {
  const query = new URLSearchParams(location.search);
  const shots = (query.get("shot") || "").split(",").filter(t => t);
  return {
    program: query.get("program") || "demo",
    machine: query.get("machine") || "",
    clock: query.get("clock") || "",
    keys: query.get("keys") || "",
    speed: query.get("speed") || "",
    args: query.get("args") || "",
    picture: query.get("picture") || "",
    shots,
  };
}

// The settings with the picture's bytes; null, with a message, when the picture cannot be had.
async function withPicture(settings) {
  if (settings.program === "demo") return settings;
  if (!settings.picture)
    return { ...settings, pictureName: "SHOWPIC.EXE",
             pictureBytes: files.picture ??= await deliveredPicture };
  if (!pictureNamePattern.test(settings.picture)) {
    message(`picture=${settings.picture}: a picture is named by a file beside the page`);
    return null;
  }
  try {
    return { ...settings, pictureName: settings.picture.toUpperCase(),
             pictureBytes: await fetchBytes(settings.picture) };
  } catch (error) {
    message(`picture=${settings.picture}: cannot load it (${error.message})`);
    return null;
  }
}

// The menus show only choices they have: a value the URL names wrongly leaves the default.
function showSettings(settings) {
  elements.program.value = programs.includes(settings.program) ? settings.program : "demo";
  elements.machine.value = machines.includes(settings.machine) ? settings.machine : defaultMachine;
  elements.args.value = settings.args;
}

// The URL's clock, keys, speed and shots hold for every run of the page.
function settingsFromControls() {
  const program = elements.program.value === "demo" ? "demo" : "showpic";
  const { clock, keys, speed, shots } = settingsFromUrl();
  return { program, machine: elements.machine.value, clock, keys, speed, shots,
           args: program === "demo" ? "" : elements.args.value, picture: "" };
}

function remember(settings) {
  const query = new URLSearchParams(location.search);
  query.set("program", settings.program);
  query.set("machine", settings.machine);
  if (settings.args) query.set("args", settings.args);
  else query.delete("args");
  query.delete("picture");
  history.replaceState(null, "", `?${query}`);
}

// The last picture file of the user's own (chosen, dropped or converted): run again for a
// machine chosen or Run while "a picture file of your own" is the program.
let ownPicture = null;

async function runChosen() {
  if (elements.program.value === "picture" && ownPicture)
    await runPictureBytes(ownPicture.name, ownPicture.bytes);
  else await runFromControls();
}

async function runFromControls() {
  const settings = await withPicture(settingsFromControls());
  remember(settings);
  startRun(settings);
  canvas.focus();
}

// A picture file of the user's own (chosen or dropped): shown by the viewer on the chosen
// machine. Whether it is one the viewer's loader says (a clear message, exit status 65).
async function runPictureFile(file) {
  const name = /^[A-Za-z0-9_-]{1,8}\.EXE$/i.test(file.name) ? file.name.toUpperCase() : "PICTURE.EXE";
  await runPictureBytes(name, new Uint8Array(await file.arrayBuffer()));
}

async function runPictureBytes(name, bytes) {
  elements.program.value = "picture";
  ownPicture = { name, bytes };
  const settings = { ...settingsFromControls(), program: "showpic", pictureName: name,
                     pictureBytes: bytes };
  remember(settings);
  startRun(settings, false);
  canvas.focus();
}

// ---- a photo as a picture: the browser decodes it, mkshowpic's core converts it -----------
let converter = null;

// vpc.js on this thread is for the conversion alone (the worker runs the PC): loaded the
// first time a photo comes.
let vpcScript = null;
function loadVpcScript() {
  vpcScript ??= new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = "vpc.js";
    script.onload = resolve;
    script.onerror = () => reject(new Error("vpc.js could not be loaded"));
    document.head.append(script);
  });
  return vpcScript;
}

async function theConverter() {
  await loadVpcScript();
  converter ??= await createVpc({
    noInitialRun: true,
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(files.wasm, imports).then(instance => done(instance));
      return {};
    },
    printErr: text => message(text),
  });
  return converter;
}

// The photo's pixels as the browser shows them: upright by its EXIF orientation, in sRGB,
// not premultiplied.
async function decodePhoto(file) {
  const bitmap = await createImageBitmap(file, { imageOrientation: "from-image",
                                                 premultiplyAlpha: "none" });
  const scratch = new OffscreenCanvas(bitmap.width, bitmap.height);
  const drawing = scratch.getContext("2d", { colorSpace: "srgb" });
  drawing.drawImage(bitmap, 0, 0);
  bitmap.close();
  const pixels = drawing.getImageData(0, 0, scratch.width, scratch.height, { colorSpace: "srgb" });
  return { width: pixels.width, height: pixels.height, rgba: new Uint8Array(pixels.data.buffer) };
}

// The picture's DOS name, as mkshowpic names it (its accented letters without accents).
function pictureNameFor(module, photoName) {
  return module.ccall("vpcPictureName", "string", ["string"], [photoName]);
}

// The conversion's choices as mkshowpic's options: a target's screen (fitted, its colours,
// dithered) or none (the photo 1:1, with any 2^bits colours: --bits alone).
function conversionOptions() {
  const target = elements.target.value;
  const options = [];
  if (target !== "none") options.push(`--target=${target}`, `--fit=${elements.fit.value}`);
  if (target !== "none" && elements.square.checked) options.push("--aspect=square");
  if (elements.bits.value || target === "none") options.push(`--bits=${elements.bits.value || 8}`);
  if (elements.dither.value) options.push(`--dither=${elements.dither.value}`);
  options.push(`--dither-strength=${elements.strength.value}`,
               `--background=${elements.background.value}`, `--encoding=${elements.lines.value}`);
  return options;
}

async function convertPhoto() {
  const photo = hook.photo;
  if (!photo) return;
  const module = await theConverter();
  const options = conversionOptions();
  const pixels = module._malloc(photo.rgba.length);
  module.HEAPU8.set(photo.rgba, pixels);
  const made = module.ccall("vpcMakePicture", "number", ["number", "number", "number", "string"],
                            [pixels, photo.width, photo.height, options.join("\n")]);
  module._free(pixels);
  if (!made) {
    hook.converted = null;
    elements.download.hidden = true;
    message(`${photo.name}: ${module.UTF8ToString(module._vpcRefusal())}`);
    return;
  }
  const start = module._vpcPictureBytes();
  const bytes = module.HEAPU8.slice(start, start + module._vpcPictureSize());
  const name = pictureNameFor(module, photo.name);
  hook.converted = { name, options, bytes };
  URL.revokeObjectURL(elements.download.href);
  elements.download.href = URL.createObjectURL(new Blob([bytes],
                                                        { type: "application/octet-stream" }));
  elements.download.download = name;
  elements.download.textContent = `Download ${name} (${bytes.length} bytes)`;
  elements.download.hidden = false;
  // Previewed on its target's machine; a picture 1:1 on the one chosen.
  const machine = module.UTF8ToString(module._vpcPreviewMachine());
  if (machine) elements.machine.value = machine;
  await runPictureBytes(name, bytes);
}

async function takePhoto(file) {
  clearPanels();
  try {
    hook.photo = { name: file.name, ...(await decodePhoto(file)) };
  } catch (error) {
    hook.photo = null;
    message(`${file.name}: not an image the browser can read (${error.message || error.name})`);
    return;
  }
  await convertPhoto();
}

// ---- controls -------------------------------------------------------------------------------
for (const name of machines) elements.machine.add(new Option(name, name));
elements.run.addEventListener("click", runOrChoosePicture);
trackChoosing(elements.program);
trackChoosing(elements.machine);
elements.program.addEventListener("change", () => {
  if (!chosenByPointer(elements.program)) return;
  if (elements.program.value === "picture") elements["picture-file"].click();
  else runFromControls();
});
elements.machine.addEventListener("change", () => {
  if (chosenByPointer(elements.machine) && (elements.program.value !== "picture" || ownPicture))
    runChosen();
});
elements["picture-file"].addEventListener("change", () => {
  const file = elements["picture-file"].files[0];
  if (file) runPictureFile(file);
});
elements.scale.addEventListener("change", fitCanvas);
elements.aspect.addEventListener("change", fitCanvas);
window.addEventListener("resize", fitCanvas);
setUpTouch();
document.addEventListener("fullscreenchange", fitCanvas);
elements.fullscreen.addEventListener("click", () => {
  if (document.fullscreenElement) document.exitFullscreen();
  else elements["screen-area"].requestFullscreen();
  canvas.focus();
});

let screenshotNumber = 0;
elements.screenshot.addEventListener("click", async () => {
  const { blob } = await askWorker("png");
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = `screenshot-${String(++screenshotNumber).padStart(3, "0")}.png`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
});

// The Record button (record.js): the screen as a WebM video, until a second press or the
// run's end.
const recorder = new ScreenRecorder({ button: document.getElementById("record"),
                                      link: document.getElementById("recording"),
                                      screen: canvas, pictureSize: () => screen,
                                      fourThree: () => elements.aspect.checked,
                                      report: message });

elements.photo.addEventListener("click", () => elements["photo-file"].click());
elements["photo-file"].addEventListener("change", () => {
  const file = elements["photo-file"].files[0];
  if (file) takePhoto(file);
});
for (const id of ["target", "fit", "square", "bits", "dither", "strength", "background", "lines"])
  elements[id].addEventListener("change", convertPhoto);

// Drag and drop anywhere on the page: a picture file (.EXE) is viewed, a photo converted.
document.addEventListener("dragover", event => {
  event.preventDefault();
  document.body.classList.add("dragging");
});
document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
document.addEventListener("drop", event => {
  event.preventDefault();
  document.body.classList.remove("dragging");
  const file = event.dataTransfer.files[0];
  if (!file) return;
  if (/\.exe$/i.test(file.name)) runPictureFile(file);
  else takePhoto(file);
});

// ---- offline: the service worker (sw.js) keeps the page's files after the first visit ------
// A page the browser gives no worker (a file:// page, a private window) runs online only.
// Registered once the first picture is drawn (or the page has none to draw): its install
// fetches every file again, which would delay that picture.
let offlineRegistered = false;
function registerOffline() {
  if (offlineRegistered || !("serviceWorker" in navigator)) return;
  offlineRegistered = true;
  navigator.serviceWorker.register("sw.js").catch(error =>
      console.warn(`The page will not run offline: ${error.message}`));
}

// The first run starts at once (the worker begins it when its files are there); the page
// says so if they cannot be had.
function loadFailed(error) {
  currentRun = null;
  setStatus(`The page could not load its files: ${error.message}`);
  hook.state = "failed";
  registerOffline();
}

(async () => {
  workerLoaded.catch(loadFailed);
  const settings = settingsFromUrl();
  showSettings(settings);
  fitCanvas();
  const refusal = urlRefusal(settings);
  if (refusal) {
    refuseRun(refusal);
    return;
  }
  let ready;
  try {
    ready = await withPicture(settings);
  } catch (error) {
    loadFailed(error);
    return;
  }
  if (!ready) {
    refuseRun(hook.messages[0]);
    return;
  }
  startRun(ready);
})();
