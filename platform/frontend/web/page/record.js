// The Record button: the PC's screen as a WebM video made by the browser's MediaRecorder
// (VP9 where the browser has it, else VP8), offered for download as recording-NNN.webm
// (numbered from 1 on each visit of the page) when a second press or the run's end stops it.
//
// The frames: at every animation frame of the page (at most about 60 a second) the screen
// canvas is copied onto a canvas of the recording's own, whose stream (captureStream(0))
// takes each copy by requestFrame. The PC's pictures reach the screen only at the page's
// animation frames, so every picture shown is recorded once and in step with the screen,
// and the frames come as steadily as the page's. A canvas's stream takes a frame only when
// the canvas is drawn on: a stream of the screen itself, at a set rate or not, takes none
// while the picture stands (showpic's picture, a pause), and the video would lose that
// time. The copy sets the recording's size too: the screen as the page shows it when the
// recording began (4:3 or square pixels), at the smallest whole scale of 480 lines or more,
// so that a player shows it in its proportions and the 720 x 400 text of a later mode stays
// legible; a later mode of another size is scaled into it, as a monitor shows every mode on
// the same glass (smoothed only where a scale is not whole).
"use strict";

class ScreenRecorder {
  static #types = ["video/webm;codecs=vp9", "video/webm;codecs=vp8"];
  // 3/4 of a frame at 60 Hz: a 60 Hz display gives every frame, a faster one every other.
  static #minFrameGapMs = 1000 / 60 * 0.75;
  // How long the last frame may take to reach the stream when the page draws no frame.
  static #lastFrameWaitMs = 250;
  static #minLines = 480;
  // Enough for the sharp edges of a scaled-up screen (the browser's default is a quarter).
  static #bitsPerSecond = 8_000_000;

  #button;
  #link;
  #screen;
  #pictureSize;
  #fourThree;
  #report;
  #state = "idle"; // idle, recording, stopping
  #number = 0;
  #copy = null;
  #copyContext = null;
  #track = null;
  #recorder = null;
  #startMs = 0;
  #lastFrameMs = 0;
  #shownSeconds = -1;

  // `report` says a failure in the page's own words (its Messages); `pictureSize()` the size of
  // the picture the screen canvas shows (the worker draws it) and `fourThree()` whether the
  // page shows it 4:3.
  constructor({ button, link, screen, pictureSize, fourThree, report }) {
    this.#button = button;
    this.#link = link;
    this.#screen = screen;
    this.#pictureSize = pictureSize;
    this.#fourThree = fourThree;
    this.#report = report;
    const missing = ScreenRecorder.#missing();
    if (missing) {
      button.disabled = true;
      button.title = `Recording is not possible in this browser: it has no ${missing}`;
      return;
    }
    // A press by the pointer leaves the focus where it was (the screen keeps the PC's keys);
    // the keyboard reaches the button by Tab as any other.
    button.addEventListener("mousedown", event => event.preventDefault());
    button.addEventListener("click", () => this.#toggle());
    this.#showIdle();
  }

  // What recording needs and this browser lacks, or null.
  static #missing() {
    if (typeof MediaRecorder !== "function") return "MediaRecorder";
    if (typeof HTMLCanvasElement.prototype.captureStream !== "function")
      return "canvas.captureStream";
    if (!ScreenRecorder.#mimeType()) return "WebM video (VP9 or VP8) for MediaRecorder";
    return null;
  }

  static #mimeType() {
    return ScreenRecorder.#types.find(type => MediaRecorder.isTypeSupported(type)) ?? null;
  }

  // The run's end (the program exits) ends its recording.
  runEnded() {
    this.#stop();
  }

  #toggle() {
    if (this.#state === "idle") this.#start();
    else this.#stop();
  }

  // The recording's frame for a screen of width x height pixels.
  static frameSize(width, height, fourThree) {
    const shownHeight = fourThree ? width * 3 / 4 : height;
    const scale = Math.ceil(ScreenRecorder.#minLines / shownHeight);
    // Even sides, as the encoders' 4:2:0 colour wants.
    const even = n => 2 * Math.round(n / 2);
    return { width: even(width * scale), height: even(shownHeight * scale) };
  }

  #start() {
    const picture = this.#pictureSize();
    const frame = ScreenRecorder.frameSize(picture.width, picture.height, this.#fourThree());
    this.#copy = document.createElement("canvas");
    this.#copy.width = frame.width;
    this.#copy.height = frame.height;
    this.#copyContext = this.#copy.getContext("2d", { alpha: false });
    const stream = this.#copy.captureStream(0);
    [this.#track] = stream.getVideoTracks();
    const mimeType = ScreenRecorder.#mimeType();
    let recorder;
    try {
      recorder = new MediaRecorder(stream,
                                   { mimeType, videoBitsPerSecond: ScreenRecorder.#bitsPerSecond });
    } catch (error) {
      this.#track.stop();
      this.#report(`The recording could not start: ${error.message}`);
      return;
    }
    const chunks = [];
    recorder.addEventListener("dataavailable", event => {
      if (event.data.size) chunks.push(event.data);
    });
    recorder.addEventListener("error", event =>
        this.#report(`The recording failed: ${event.error?.message ?? "the browser's encoder"}`));
    recorder.addEventListener("stop", () => this.#offer(chunks, performance.now()));
    this.#recorder = recorder;
    this.#state = "recording";
    recorder.start();
    this.#startMs = performance.now();
    this.#lastFrameMs = -Infinity;
    this.#takeFrame();
    this.#showRecording(0);
    requestAnimationFrame(now => this.#onFrame(now));
  }

  #onFrame(now) {
    if (this.#state !== "recording") return;
    if (now - this.#lastFrameMs >= ScreenRecorder.#minFrameGapMs) {
      this.#takeFrame();
      this.#lastFrameMs = now;
    }
    // A frame's time is when its rendering began, which can be before the press.
    const seconds = Math.max(0, Math.floor((now - this.#startMs) / 1000));
    if (seconds !== this.#shownSeconds) this.#showRecording(seconds);
    requestAnimationFrame(next => this.#onFrame(next));
  }

  #takeFrame() {
    const { width, height } = this.#copy;
    const picture = this.#pictureSize();
    this.#copyContext.imageSmoothingEnabled =
        width % picture.width !== 0 || height % picture.height !== 0;
    this.#copyContext.drawImage(this.#screen, 0, 0, width, height);
    this.#track.requestFrame();
  }

  // The screen as it stands now is the last frame; the stream takes it at the page's next
  // rendering, so the recorder stops after that (or after a short wait, in a hidden page).
  #stop() {
    if (this.#state !== "recording") return;
    this.#state = "stopping";
    this.#takeFrame();
    this.#showIdle();
    let stopped = false;
    const stop = () => {
      if (stopped) return;
      stopped = true;
      this.#recorder.stop();
    };
    requestAnimationFrame(() => setTimeout(stop, 0));
    setTimeout(stop, ScreenRecorder.#lastFrameWaitMs);
  }

  // The recording as a file: downloaded at once, and kept behind the link beside the button
  // until the next one.
  #offer(chunks, stopMs) {
    this.#track.stop();
    this.#state = "idle";
    this.#recorder = null;
    if (!chunks.length) {
      this.#report("The recording has no frames: the browser's encoder gave none");
      return;
    }
    const blob = new Blob(chunks, { type: "video/webm" });
    const name = `recording-${String(++this.#number).padStart(3, "0")}.webm`;
    if (this.#link.href) URL.revokeObjectURL(this.#link.href);
    this.#link.href = URL.createObjectURL(blob);
    this.#link.download = name;
    const seconds = Math.round((stopMs - this.#startMs) / 1000);
    this.#link.textContent = `${name} (${ScreenRecorder.#clock(seconds)}, ` +
                             `${(blob.size / 1e6).toFixed(1)} MB)`;
    this.#link.hidden = false;
    this.#link.click();
  }

  static #clock(seconds) {
    return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
  }

  #showIdle() {
    this.#button.textContent = "Record";
    this.#button.setAttribute("aria-pressed", "false");
    this.#button.title = "Record the PC's screen as a WebM video; a second press stops it " +
                         "and saves the file";
  }

  #showRecording(seconds) {
    this.#shownSeconds = seconds;
    this.#button.textContent = `Stop recording (${ScreenRecorder.#clock(seconds)})`;
    this.#button.setAttribute("aria-pressed", "true");
    this.#button.title = "Stop the recording and save the file";
  }
}
