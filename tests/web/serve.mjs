// A static server for the web page on 127.0.0.1: serves the page's files in one directory (by
// their kinds: the build's own files beside them are not served) and prints the page's URL.
//   node serve.mjs DIR [PORT]     (no port, or 0: a free one)
//
// Only GET and HEAD; only regular files whose real path lies inside DIR (a symlink out of it,
// or a directory, is not found); a malformed request gets 400 and the server goes on. A file
// X is sent as its precompressed copy X.br or X.gz (the web build makes them) when the
// request accepts that encoding and the copy is not older than X. Every answer carries
// `no-cache` with an ETag and Last-Modified, so a browser revalidates (304) and a new build
// is picked up at once.
import { createServer } from "node:http";
import { constants, realpathSync, statSync } from "node:fs";
import { open, realpath } from "node:fs/promises";
import { extname, join, sep } from "node:path";
import { pipeline } from "node:stream/promises";

export const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8", ".wasm": "application/wasm", ".png": "image/png",
  ".svg": "image/svg+xml", ".fonts": "application/octet-stream",
  ".exe": "application/octet-stream", ".ans": "application/octet-stream",
  ".webmanifest": "application/manifest+json",
};

// What the page needs and nothing more: its own scripts, compiling its WebAssembly, its own
// style sheet (the scripts set only CSSOM properties, never style attributes), fetches of
// its own files and its icon, its manifest and its service worker. No frames, forms or base
// URL.
export const contentSecurityPolicy = [
  "default-src 'none'", "script-src 'self' 'wasm-unsafe-eval'", "style-src 'self'",
  "connect-src 'self'", "img-src 'self'", "manifest-src 'self'", "worker-src 'self'",
  "base-uri 'none'", "form-action 'none'", "frame-ancestors 'none'",
].join("; ");

const everyAnswer = {
  "X-Content-Type-Options": "nosniff",
  "Content-Security-Policy": contentSecurityPolicy,
  "Referrer-Policy": "no-referrer",
};
// Longer request targets get 414 (node itself refuses headers past 16 KiB with 431).
export const maxTargetLength = 8192;
// The encodings there are copies of, the better first.
const encodings = [{ name: "br", suffix: ".br" }, { name: "gzip", suffix: ".gz" }];

function plain(request, response, status, text, headers = {}) {
  response.writeHead(status, { ...everyAnswer, "Content-Type": "text/plain; charset=utf-8",
                               "Content-Length": Buffer.byteLength(text), ...headers });
  response.end(request.method === "HEAD" ? undefined : text);
}

// The file's path below the page's folder ("" for the folder itself), or null when the
// request target is malformed: not a path, bad percent-escapes, a NUL or a ".." segment.
export function requestedPath(target) {
  if (!target.startsWith("/")) return null;
  let path;
  try {
    path = decodeURIComponent(target.replace(/[?#].*$/s, ""));
  } catch {
    return null;
  }
  if (path.includes("\0") || path.split(/[/\\]/).includes("..")) return null;
  return path.slice(1);
}

// Each encoding's weight from an Accept-Encoding header (`*` for those not named).
function acceptedWeights(header) {
  const weights = new Map();
  for (const item of (header || "").split(",")) {
    const [name, ...parameters] = item.trim().toLowerCase().split(";");
    if (!name) continue;
    const q = parameters.map(p => p.trim()).find(p => p.startsWith("q="));
    const weight = q === undefined ? 1 : Number(q.slice(2));
    weights.set(name, Number.isFinite(weight) ? weight : 0);
  }
  return weights;
}

// The copies the request accepts, the best first.
function acceptedEncodings(header) {
  const weights = acceptedWeights(header);
  const weightOf = name => weights.get(name) ?? weights.get("*") ?? 0;
  return encodings.filter(e => weightOf(e.name) > 0)
      .sort((a, b) => weightOf(b.name) - weightOf(a.name));
}

// An open regular file at `relative` whose real path lies inside `realRoot`, with its
// stats; null when there is none.
async function openInside(realRoot, relative) {
  let real;
  try {
    real = await realpath(join(realRoot, relative));
  } catch {
    return null;
  }
  if (!real.startsWith(realRoot + sep)) return null;
  let handle;
  try {
    handle = await open(real, constants.O_RDONLY | constants.O_NOFOLLOW);
    const stats = await handle.stat();
    if (stats.isFile()) return { handle, stats };
  } catch {
    // Gone or swapped since its path was resolved: not found.
  }
  await handle?.close();
  return null;
}

// The file to send for `relative`: the best accepted copy that is current, else the file.
async function representation(realRoot, relative, acceptEncoding) {
  const file = await openInside(realRoot, relative);
  if (!file) return null;
  for (const encoding of acceptedEncodings(acceptEncoding)) {
    const copy = await openInside(realRoot, relative + encoding.suffix);
    if (copy && copy.stats.mtimeMs >= file.stats.mtimeMs) {
      await file.handle.close();
      return { ...copy, encoding: encoding.name, modified: file.stats.mtime };
    }
    await copy?.handle.close();
  }
  return { ...file, encoding: null, modified: file.stats.mtime };
}

function entityTag({ stats, encoding }) {
  const version = `${stats.size.toString(36)}-${Math.floor(stats.mtimeMs).toString(36)}`;
  return `"${version}${encoding ? `-${encoding}` : ""}"`;
}

// Whether the client's copy is the one we would send (If-None-Match, else If-Modified-Since).
function notModified(request, tag, modified) {
  const match = request.headers["if-none-match"];
  if (match !== undefined)
    return match.trim() === "*" ||
           match.split(",").some(t => t.trim().replace(/^W\//, "") === tag);
  const since = Date.parse(request.headers["if-modified-since"] ?? "");
  return Number.isFinite(since) && Math.floor(modified.getTime() / 1000) * 1000 <= since;
}

async function answer(realRoot, request, response) {
  if (request.method !== "GET" && request.method !== "HEAD")
    return plain(request, response, 405, "method not allowed\n", { Allow: "GET, HEAD" });
  if (request.url.length > maxTargetLength)
    return plain(request, response, 414, "request target too long\n");
  const path = requestedPath(request.url);
  if (path === null) return plain(request, response, 400, "bad request\n");
  const relative = path === "" || path.endsWith("/") ? `${path}index.html` : path;
  const type = types[extname(relative).toLowerCase()];
  const file = type && await representation(realRoot, relative, request.headers["accept-encoding"]);
  if (!file) return plain(request, response, 404, "not found\n");

  const tag = entityTag(file);
  const headers = { ...everyAnswer, "Cache-Control": "no-cache", ETag: tag,
                    "Last-Modified": file.modified.toUTCString(), Vary: "Accept-Encoding" };
  if (notModified(request, tag, file.modified)) {
    await file.handle.close();
    response.writeHead(304, headers).end();
    return;
  }
  if (file.encoding) headers["Content-Encoding"] = file.encoding;
  response.writeHead(200, { ...headers, "Content-Type": type, "Content-Length": file.stats.size });
  if (request.method === "HEAD") {
    await file.handle.close();
    response.end();
    return;
  }
  await pipeline(file.handle.createReadStream(), response);
}

// Serves `root` until the process ends; resolves to the page's URL and the server.
export function serve(root, port = 0) {
  const realRoot = realpathSync(root);
  const server = createServer((request, response) => {
    answer(realRoot, request, response).catch(() => {
      // A client gone mid-answer, or a file that failed while read: that answer ends.
      if (!response.headersSent) plain(request, response, 500, "server error\n");
      else response.destroy();
    });
  });
  return new Promise((resolve, reject) => {
    server.on("error", reject);
    server.listen({ port, host: "127.0.0.1", backlog: 1024 }, () => {
      server.unref();
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, server });
    });
  });
}

function usage(text) {
  console.error(`serve.mjs: ${text}\nusage: node serve.mjs DIR [PORT]`);
  process.exit(64);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [root, portText = "0", ...rest] = process.argv.slice(2);
  if (!root || rest.length) usage("one folder and at most a port");
  const port = Number(portText);
  if (!/^\d+$/.test(portText) || port > 65535) usage(`${portText}: not a port (0 to 65535)`);
  if (!statSync(root, { throwIfNoEntry: false })?.isDirectory()) usage(`${root}: not a folder`);
  try {
    const { url, server } = await serve(root, port);
    server.ref();
    console.log(url);
  } catch (error) {
    console.error(`serve.mjs: cannot listen on 127.0.0.1:${port}: ${error.message}`);
    process.exit(69);
  }
}
