// The page's service worker: keeps the page's files, so that after one visit the page loads
// and runs with the network off (online, the server's files are used as they are). The build writes the version (a hash of the files it made)
// and their names in; a new build is a new worker, whose cache replaces the old one.
"use strict";

const version = "@VPC_CACHE_VERSION@";
const cachePrefix = "vpc-page-";
const cacheName = cachePrefix + version;
const pageFiles = [@VPC_PAGE_FILES@];

// Every file fresh from the server (not the browser's HTTP cache), all or none.
self.addEventListener("install", event => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    await cache.addAll(pageFiles.map(name => new Request(name, { cache: "reload" })));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", event => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(cachePrefix) && name !== cacheName) await caches.delete(name);
  })());
});

// The page itself, whatever its query (a run's settings), is index.html.
function isThePage(url) {
  const scope = new URL(self.registration.scope);
  return url.pathname === scope.pathname || url.pathname === `${scope.pathname}index.html`;
}

// The network first, so that a page online always has the server's files as they are (a
// build picked up at once, a file beside the page that the worker never kept); the kept
// files when the network fails.
async function answer(request) {
  try {
    return await fetch(request);
  } catch (error) {
    const page = request.mode === "navigate" && isThePage(new URL(request.url));
    const cache = await caches.open(cacheName);
    const kept = await cache.match(page ? "index.html" : request, { ignoreSearch: page });
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener("fetch", event => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(answer(request));
});
