// A static server for the web page: serves the page's files in one directory (by their
// kinds: the build's own files beside them are not served) on 127.0.0.1 and prints the
// page's URL. node serve.mjs DIR [PORT] (no port, or 0: a free one).
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8", ".wasm": "application/wasm", ".png": "image/png",
  ".fonts": "application/octet-stream", ".exe": "application/octet-stream",
  ".ans": "application/octet-stream",
};

// Serves `root` until the process ends; resolves to the page's URL.
export function serve(root, port = 0) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://host").pathname);
    const file = normalize(join(root, path === "/" ? "index.html" : path));
    const type = types[extname(file).toLowerCase()];
    if (!file.startsWith(normalize(root) + sep) || !type) {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { "Content-Type": type, "Cache-Control": "no-cache" });
      response.end(body);
    } catch {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
    }
  });
  return new Promise((resolve, reject) => {
    server.on("error", reject);
    server.listen(port, "127.0.0.1", () => {
      server.unref();
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, server });
    });
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [root, port] = process.argv.slice(2);
  if (!root) {
    console.error("usage: node serve.mjs DIR [PORT]");
    process.exit(64);
  }
  const { url, server } = await serve(root, Number(port || 0));
  server.ref();
  console.log(url);
}
