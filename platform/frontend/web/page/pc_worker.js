// The page's virtual PC (vpc.js / vpc.wasm), off the page's own thread: runs demo or showpic,
// a fresh instance for every run, and draws on the screen canvas the page handed over
// (an OffscreenCanvas). The page's thread has only its controls to do while a run plays, so
// a frame costs the worker's drawing and the compositor's, not a frame of the whole page.
//
// From the page: {type: "canvas", canvas}, then once its files are loaded, for each run
// {type: "run", run, args, picture: {name, bytes} | null}; {type: "key", run, name},
// {type: "resume", run} after a shot, {type: "clear"} (black, and no run any more),
// {type: "picture", request} (the canvas's pixels) and {type: "png", request}.
// To the page: {type: "loaded", module} or {type: "failed", reason}; of a run: "size",
// "drawn" (the first time, and the first presented frame), "title", "console", "print",
// "printErr", "shot", "ended"; and the answers to requests.
"use strict";

importScripts("vpc.js");

const files = { module: null, fonts: null, art: null };
let screen = null;
let context = null;
let current = null;

async function fetchBytes(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

// The module compiles while it downloads; the page gets it too, for its photo conversion.
async function compiledModule() {
  const response = await fetch("vpc.wasm");
  if (!response.ok) throw new Error(`vpc.wasm: ${response.status} ${response.statusText}`);
  return WebAssembly.compileStreaming(response);
}

const loading = (async () => {
  try {
    [files.module, files.fonts, files.art] = await Promise.all(
        [compiledModule(), fetchBytes("cp437.fonts"), fetchBytes("NIMREL.ANS")]);
    postMessage({ type: "loaded", module: files.module });
  } catch (error) {
    postMessage({ type: "failed", reason: error.message });
  }
})();

// The moment, on the clock of the page's own thread (its time origin differs).
const pageMs = () => performance.timeOrigin + performance.now() - pageTimeOrigin;
let pageTimeOrigin = performance.timeOrigin;

function fillBlack() {
  context.fillStyle = "#000";
  context.fillRect(0, 0, screen.width, screen.height);
}

// What a run's instance calls (platform/frontend/web/web_presenter.cpp and web_host.cpp). A
// run that was replaced by another draws nothing and never wakes again.
function pageFor(run) {
  const tell = message => {
    if (run === current) postMessage({ ...message, run: run.id });
  };
  return {
    draw(data, width, height, presented) {
      if (run !== current) return;
      if (screen.width !== width || screen.height !== height) {
        screen.width = width;
        screen.height = height;
        tell({ type: "size", width, height });
      }
      context.putImageData(new ImageData(data, width, height), 0, 0);
      if (!run.drawn || (presented && !run.presented)) {
        run.drawn = true;
        if (presented) run.presented = true;
        tell({ type: "drawn", presented: run.presented, atMs: pageMs() });
      }
    },
    setTitle: title => tell({ type: "title", title }),
    takeKey() {
      return run === current && run.keys.length ? run.keys.shift() : null;
    },
    nextFrame() {
      return new Promise(resolve => {
        if (run === current) requestAnimationFrame(() => resolve());
      });
    },
    yieldNow() {
      return new Promise(resolve => {
        if (run === current) setTimeout(resolve, 0);
      });
    },
    shotReached(name, virtualSeconds) {
      return new Promise(resolve => {
        if (run !== current) return;
        run.resume = resolve;
        tell({ type: "shot", name, virtualSeconds });
      });
    },
    console: text => tell({ type: "console", text }),
    ended: status => tell({ type: "ended", status }),
  };
}

async function startRun({ run: id, args, picture }) {
  const run = { id, keys: [], drawn: false, presented: false, resume: null };
  current = run;
  await loading;
  if (run !== current || !files.module) return;
  const module = await createVpc({
    vpcPage: pageFor(run),
    noInitialRun: true,
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(files.module, imports).then(instance => done(instance));
      return {};
    },
    print: text => run === current && postMessage({ type: "print", run: id, text }),
    printErr: text => run === current && postMessage({ type: "printErr", run: id, text }),
  });
  if (run !== current) return;
  module.FS.mkdir("/c");
  module.FS.mkdir("/fonts");
  module.FS.writeFile("/fonts/cp437.fonts", files.fonts);
  module.FS.writeFile("/c/NIMREL.ANS", files.art);
  if (picture) module.FS.writeFile(`/c/${picture.name}`, picture.bytes);
  module.FS.chdir("/c");
  module.callMain(args);
}

const fromPage = {
  canvas({ canvas, timeOrigin }) {
    screen = canvas;
    context = screen.getContext("2d", { alpha: false });
    pageTimeOrigin = timeOrigin;
  },
  run: startRun,
  key({ run, name }) {
    if (current?.id === run) current.keys.push(name);
  },
  resume({ run }) {
    if (current?.id !== run || !current.resume) return;
    const resume = current.resume;
    current.resume = null;
    resume();
  },
  clear() {
    current = null;
    fillBlack();
  },
  picture({ request }) {
    const { width, height } = screen;
    const rgba = context.getImageData(0, 0, width, height).data;
    postMessage({ type: "picture", request, width, height, rgba }, [rgba.buffer]);
  },
  async png({ request }) {
    postMessage({ type: "png", request, blob: await screen.convertToBlob({ type: "image/png" }) });
  },
};

onmessage = ({ data }) => fromPage[data.type](data);
