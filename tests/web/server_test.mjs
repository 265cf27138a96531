// The page's server (serve.mjs, what scripts/run-web starts), run as its own process on a
// scratch copy of the page's folder with files planted beside the page's: what it answers to
// malformed, hostile and ordinary requests, its encodings and revalidation, a bounded load,
// and the page under its Content-Security-Policy in Chromium.
//
//   node server_test.mjs PAGE_DIR GROUP     GROUP: server, load or browser
import { spawn, spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync,
         utimesSync, writeFileSync } from "node:fs";
import { Agent, request as httpRequest } from "node:http";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { brotliDecompressSync, gunzipSync } from "node:zlib";
import assert from "node:assert/strict";
import { contentSecurityPolicy, types } from "./serve.mjs";

const [pageDir, group] = [resolve(process.argv[2]), process.argv[3]];
const serveScript = join(import.meta.dirname, "serve.mjs");
const work = mkdtempSync(join(tmpdir(), "vpc-serve-"));
const root = join(work, "page"), outside = join(work, "outside");
// The page's files as the build made them, each with its .gz and .br copy.
const pageFiles = readdirSync(pageDir).filter(name => types[extname(name).toLowerCase()]);

// ---- the scratch folder and its server --------------------------------------------------------
function plantScratch() {
  mkdirSync(root);
  for (const name of readdirSync(pageDir))
    if (/\.(gz|br)$/.test(name) || pageFiles.includes(name))
      cpSync(join(pageDir, name), join(root, name), { preserveTimestamps: true });
  mkdirSync(outside);
  writeFileSync(join(outside, "secret.js"), "outside the page\n");
  symlinkSync(join(outside, "secret.js"), join(root, "evil.js"));
  symlinkSync("/etc/passwd", join(root, "passwd.js"));
  symlinkSync(outside, join(root, "linked"));
  symlinkSync("page.js", join(root, "inside.js"));
  mkdirSync(join(root, "folder.js"));
  writeFileSync(join(root, "notes.txt"), "not a kind the page has\n");
  // A copy that points out of the folder, and one older than its file: neither is sent.
  writeFileSync(join(root, "plain.css"), "body { color: red; }\n");
  symlinkSync(join(outside, "secret.js"), join(root, "plain.css.br"));
  writeFileSync(join(root, "stale.js"), "new\n");
  writeFileSync(join(root, "stale.js.gz"), gzipOf("old\n"));
  utimesSync(join(root, "stale.js.gz"), new Date(2000, 0, 1), new Date(2000, 0, 1));
}

function gzipOf(text) {
  return spawnSync("gzip", ["-c"], { input: text }).stdout;
}

let server, base;
// Starts `node serve.mjs DIR 0` and resolves to the URL it prints.
function startServer(dir) {
  const child = spawn(process.execPath, [serveScript, dir, "0"],
                      { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolveUrl, reject) => {
    child.stdout.once("data", data => resolveUrl({ child, url: data.toString().trim() }));
    child.once("exit", status => reject(new Error(`serve.mjs ended with ${status}`)));
  });
}

before(async () => {
  plantScratch();
  ({ child: server, url: base } = await startServer(root));
  base = base.replace(/\/$/, "");
});
after(() => {
  server?.kill();
  rmSync(work, { recursive: true, force: true });
});

// ---- requests ----------------------------------------------------------------------------------
// One request on a connection of its own; the status, headers and body as sent.
function get(target, { method = "GET", headers = {}, agent = false } = {}) {
  return new Promise((resolveAnswer, reject) => {
    const url = new URL(base);
    const options = { host: url.hostname, port: url.port, path: target, method, headers, agent };
    const request = httpRequest(options, response => {
      const chunks = [];
      response.on("data", chunk => chunks.push(chunk));
      response.on("end", () => resolveAnswer({ status: response.statusCode,
                                               headers: response.headers,
                                               body: Buffer.concat(chunks),
                                               socket: request.socket }));
      response.on("error", reject);
    });
    request.on("error", reject);
    request.end();
  });
}

// The bytes a raw request gets back, up to the server closing the connection.
function raw(text) {
  return new Promise((resolveBytes, reject) => {
    const url = new URL(base);
    const socket = connect(Number(url.port), url.hostname, () => socket.write(text));
    const chunks = [];
    socket.on("data", chunk => chunks.push(chunk));
    socket.on("end", () => resolveBytes(Buffer.concat(chunks)));
    socket.on("error", reject);
  });
}

function decoded({ headers, body }) {
  const encoding = headers["content-encoding"];
  if (encoding === "br") return brotliDecompressSync(body);
  if (encoding === "gzip") return gunzipSync(body);
  assert.equal(encoding, undefined);
  return body;
}

const fileBytes = name => readFileSync(join(root, name));
const sha = bytes => createHash("sha256").update(bytes).digest("hex");

async function assertStillServes() {
  const answer = await get("/");
  assert.equal(answer.status, 200);
  assert.deepEqual(decoded(answer), fileBytes("index.html"));
}

// ---- the server ---------------------------------------------------------------------------------
if (group === "server") {
  test("the page's files are all there with their copies", () => {
    for (const name of ["index.html", "page.js", "page.css", "vpc.js", "vpc.wasm", "favicon.svg"])
      assert.ok(pageFiles.includes(name), name);
    for (const name of pageFiles)
      for (const suffix of [".gz", ".br"])
        assert.ok(readdirSync(root).includes(name + suffix), name + suffix);
  });

  test("malformed and climbing targets get 400, and the server goes on", async () => {
    for (const target of ["/%", "/%zz", "/page.js%", "/%E0%A4%A", "/a%00.js",
                          "/..%2f..%2fetc%2fpasswd", "/%2e%2e/%2e%2e/etc/passwd",
                          "/%2E%2E/outside/secret.js", "/../outside/secret.js",
                          "/linked/..%5c..%5csecret.js", "*"]) {
      const answer = await get(target);
      assert.equal(answer.status, 400, target);
      assert.ok(!answer.body.includes("outside the page"), target);
      await assertStillServes();
    }
    assert.equal((await get("/" + "a".repeat(9000) + ".js")).status, 414);
    assert.equal((await get("/" + "a".repeat(20000) + ".js")).status, 431);
    const garbage = (await raw("GET\r\n\r\n")).toString("latin1");
    assert.match(garbage, /^HTTP\/1\.1 400 /);
    await assertStillServes();
  });

  test("only regular files whose real path is inside the folder, of the page's kinds", async () => {
    for (const target of ["/evil.js", "/passwd.js", "/linked/secret.js", "/folder.js",
                          "/folder.js/", "/notes.txt", "/missing.js", "/index.html.gz",
                          "/vpc.wasm.br"]) {
      for (const encoding of ["", "gzip, br"]) {
        const answer = await get(target, { headers: { "Accept-Encoding": encoding } });
        assert.equal(answer.status, 404, `${target} (${encoding})`);
        assert.ok(!answer.body.includes("outside the page"), target);
        assert.ok(!answer.body.includes("root:"), target);
      }
    }
    // A symlink that stays inside is served as its file.
    const inside = await get("/inside.js");
    assert.equal(inside.status, 200);
    assert.deepEqual(inside.body, fileBytes("page.js"));
    assert.deepEqual((await get("/")).body, fileBytes("index.html"));
    assert.deepEqual((await get("/?program=demo#x")).body, fileBytes("index.html"));
  });

  test("GET and HEAD only; HEAD has GET's headers and no body", async () => {
    for (const method of ["POST", "DELETE", "PUT", "PATCH", "OPTIONS"]) {
      const answer = await get("/index.html", { method });
      assert.equal(answer.status, 405, method);
      assert.equal(answer.headers.allow, "GET, HEAD");
      assert.ok(!answer.body.includes("<html"), method);
    }
    const headers = { "Accept-Encoding": "gzip" };
    const full = await get("/page.js", { headers });
    const head = await get("/page.js", { method: "HEAD", headers });
    for (const name of ["content-type", "content-length", "content-encoding", "etag",
                        "last-modified"])
      assert.equal(head.headers[name], full.headers[name], name);
    // Raw, so that a body sent after HEAD's headers would show.
    const answer = await raw("HEAD /page.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const text = answer.toString("latin1");
    assert.match(text, /^HTTP\/1\.1 200 /);
    assert.equal(answer.length, text.indexOf("\r\n\r\n") + 4);
    assert.match(text, new RegExp(`content-length: ${fileBytes("page.js").length}\r\n`, "i"));
  });

  test("every answer says nosniff, the page's policy and the referrer policy; files by their types",
       async () => {
    for (const [target, method] of [["/", "GET"], ["/vpc.wasm", "HEAD"], ["/missing.js", "GET"],
                                    ["/%", "GET"], ["/", "POST"]]) {
      const { headers } = await get(target, { method });
      assert.equal(headers["x-content-type-options"], "nosniff", target);
      assert.equal(headers["content-security-policy"], contentSecurityPolicy, target);
      assert.equal(headers["referrer-policy"], "no-referrer", target);
    }
    for (const [name, type] of [["index.html", "text/html; charset=utf-8"],
                                ["page.js", "text/javascript; charset=utf-8"],
                                ["page.css", "text/css; charset=utf-8"],
                                ["vpc.wasm", "application/wasm"], ["favicon.svg", "image/svg+xml"],
                                ["cp437.fonts", "application/octet-stream"],
                                ["SHOWPIC.EXE", "application/octet-stream"],
                                ["NIMREL.ANS", "application/octet-stream"]])
      assert.equal((await get(`/${name}`, { method: "HEAD" })).headers["content-type"], type, name);
    const policy = contentSecurityPolicy;
    assert.match(policy, /default-src 'none'/);
    assert.match(policy, /script-src 'self' 'wasm-unsafe-eval'(;|$)/);
    assert.doesNotMatch(policy, /'unsafe-inline'|'unsafe-eval'|\*|data:|blob:/);
  });

  test("each file sent as the encoding accepted, equal to the file once decoded", async () => {
    const rows = [["gzip, deflate, br", "br"], ["gzip", "gzip"], ["br", "br"], ["BR", "br"],
                  ["gzip, br;q=0", "gzip"], ["br;q=0.5, gzip;q=0.8", "gzip"], ["*", "br"],
                  ["*;q=0, gzip", "gzip"], ["gzip;q=0, *", "br"], [undefined, undefined],
                  ["", undefined], ["identity", undefined], ["deflate, zstd", undefined],
                  ["br;q=0, gzip;q=0", undefined], ["br;q=0.000, gzip;q=0", undefined]];
    for (const name of pageFiles) {
      for (const [accept, encoding] of rows) {
        const headers = accept === undefined ? {} : { "Accept-Encoding": accept };
        const answer = await get(`/${name}`, { headers });
        const row = `${name} with ${accept}`;
        assert.equal(answer.status, 200, row);
        assert.equal(answer.headers["content-encoding"], encoding, row);
        assert.equal(answer.headers.vary, "Accept-Encoding", row);
        assert.equal(Number(answer.headers["content-length"]), answer.body.length, row);
        assert.deepEqual(decoded(answer), fileBytes(name), row);
      }
    }
    const wasm = await get("/vpc.wasm", { headers: { "Accept-Encoding": "br" } });
    assert.ok(wasm.body.length < fileBytes("vpc.wasm").length / 3);
    // A copy out of the folder, or older than its file, is passed over for the file itself.
    for (const [name, accept] of [["plain.css", "br, gzip"], ["stale.js", "gzip"]]) {
      const answer = await get(`/${name}`, { headers: { "Accept-Encoding": accept } });
      assert.equal(answer.headers["content-encoding"], undefined, name);
      assert.deepEqual(answer.body, fileBytes(name), name);
    }
  });

  test("no-cache with validators: 304 for the copy the client has, 200 once the file changes",
       async () => {
    const headers = { "Accept-Encoding": "br" };
    const first = await get("/page.css", { headers });
    assert.equal(first.headers["cache-control"], "no-cache");
    const { etag, "last-modified": modified } = first.headers;
    assert.match(etag, /^"[^"]+"$/);
    const gzipped = await get("/page.css", { headers: { "Accept-Encoding": "gzip" } });
    assert.notEqual(gzipped.headers.etag, etag, "each encoding's copy has its own tag");
    for (const condition of [{ "If-None-Match": etag }, { "If-None-Match": `"x", W/${etag}` },
                             { "If-None-Match": "*" }, { "If-Modified-Since": modified }]) {
      const answer = await get("/page.css", { headers: { ...headers, ...condition } });
      assert.equal(answer.status, 304, JSON.stringify(condition));
      assert.equal(answer.body.length, 0);
      assert.equal(answer.headers.etag, etag);
      assert.equal(answer.headers["cache-control"], "no-cache");
    }
    for (const condition of [{ "If-None-Match": '"other"' },
                             { "If-Modified-Since": new Date(2000, 0, 1).toUTCString() },
                             { "If-Modified-Since": "yesterday" }])
      assert.equal((await get("/page.css", { headers: { ...headers, ...condition } })).status, 200);

    // A new build of the file: the old tag no longer holds, and the new bytes are sent (its
    // copies are older now, so the file itself).
    writeFileSync(join(root, "page.css"), "body { background: #000; }\n");
    const renewed = await get("/page.css", { headers: { ...headers, "If-None-Match": etag } });
    assert.equal(renewed.status, 200);
    assert.notEqual(renewed.headers.etag, etag);
    assert.equal(renewed.body.toString(), "body { background: #000; }\n");
  });

  test("the favicon is linked from the page and served", async () => {
    assert.match(fileBytes("index.html").toString(), /<link rel="icon" href="favicon\.svg"/);
    const answer = await get("/favicon.svg");
    assert.equal(answer.status, 200);
    assert.match(answer.body.toString(),
                 /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg"[^>]*viewBox/);
  });

  test("the command line: bad arguments are told and end with 64", () => {
    for (const args of [[], [join(work, "missing")], [root, "port"], [root, "70000"],
                        [root, "1", "2"]]) {
      const run = spawnSync(process.execPath, [serveScript, ...args], { encoding: "utf8" });
      assert.equal(run.status, 64, args.join(" "));
      assert.match(run.stderr, /^serve\.mjs: .+\nusage: node serve\.mjs DIR \[PORT\]/);
    }
  });
}

// ---- a bounded load ---------------------------------------------------------------------------
if (group === "load") {
  test("1000 connections, 5000 requests: each answered rightly, and the server goes on",
       { timeout: 60000 }, async () => {
    const cases = [];
    for (const name of ["index.html", "page.js", "page.css", "cp437.fonts", "NIMREL.ANS",
                        "favicon.svg"])
      for (const accept of ["br", "gzip", ""])
        cases.push({ target: `/${name}`, accept, status: 200, sha: sha(fileBytes(name)) });
    cases.push({ target: "/vpc.wasm", accept: "br", status: 200, sha: sha(fileBytes("vpc.wasm")) });
    cases.push({ target: "/vpc.wasm", accept: "", method: "HEAD", status: 200,
                 sha: sha(Buffer.alloc(0)) });
    cases.push({ target: "/%", status: 400 }, { target: "/evil.js", status: 404 },
               { target: "/", method: "DELETE", status: 405 });

    const agent = new Agent({ keepAlive: true, maxSockets: 1000 });
    const sockets = new Set();
    const answers = await Promise.all(Array.from({ length: 5000 }, async (_, i) => {
      const c = cases[i % cases.length];
      const headers = c.accept ? { "Accept-Encoding": c.accept } : {};
      const answer = await get(c.target, { method: c.method, agent, headers });
      sockets.add(answer.socket);
      return { c, answer };
    }));
    agent.destroy();
    assert.equal(sockets.size, 1000);
    let wrong = 0;
    for (const { c, answer } of answers) {
      if (answer.status !== c.status || (c.sha && sha(decoded(answer)) !== c.sha)) wrong++;
    }
    assert.equal(wrong, 0, `${wrong} of 5000 answers wrong`);
    assert.equal(server.exitCode, null);
    await assertStillServes();
  });
}

// ---- the page under the policy, in Chromium ----------------------------------------------------
if (group === "browser") {
  test("the page runs under the policy: no violation, no console error, nothing missing",
       { timeout: 120000 }, async () => {
    const { chromium } = await import("playwright-core");
    const browser = await chromium.launch({ executablePath: "/usr/bin/chromium",
                                            args: ["--no-sandbox", "--disable-gpu"] });
    try {
      for (const query of ["program=demo&clock=12:00:00&shot=2",
                           "program=showpic&machine=vga&shot=1"]) {
        const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
        const problems = [], fetched = new Map();
        await page.addInitScript(() => document.addEventListener("securitypolicyviolation", event =>
            console.error(`policy violated: ${event.violatedDirective} ${event.blockedURI}`)));
        page.on("console", m => m.type() === "error" && problems.push(m.text()));
        page.on("pageerror", error => problems.push(error.message));
        page.on("response", response => fetched.set(new URL(response.url()).pathname, response));
        await page.goto(`${base}/?${query}`);
        await page.waitForFunction(() => window.vpcTest.state === "paused", null,
                                   { timeout: 60000 });
        await page.waitForFunction(() => document.readyState === "complete");
        await page.waitForTimeout(500);
        assert.deepEqual(problems, [], query);
        for (const [path, response] of fetched)
          assert.ok(response.status() < 400, `${path}: ${response.status()}`);
        assert.equal(fetched.get("/favicon.svg")?.status(), 200, "the favicon");
        assert.equal((await fetched.get("/vpc.wasm").allHeaders())["content-encoding"], "br");
        await page.close();
      }
    } finally {
      await browser.close();
    }
  });
}
