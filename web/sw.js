// The offline copy: every file the game needs is cached at install, and
// answered from the cache from then on, so after one visit the game starts
// with the network off. Each answer from the cache is refreshed from the
// network behind it, so a new build reaches the player at the next start.
"use strict";

const CACHE = "ostra-v1";
const REQUIRED = ["./", "index.html", "ostra-page.js", "ostra.js", "ostra.wasm", "ostra.data", "manifest.webmanifest"];
const OPTIONAL = ["icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(REQUIRED);
    await Promise.all(OPTIONAL.map((f) => cache.add(f).catch(() => {})));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page's query (?trace=1, ?level=...) does not change the page itself.
    const cached = await cache.match(request, { ignoreSearch: request.mode === "navigate" });
    const fresh = fetch(request).then((response) => {
      if (response.ok && response.type === "basic") {
        const key = request.mode === "navigate" ? new URL("./", self.location.href).href : request;
        cache.put(key, response.clone());
      }
      return response;
    });
    if (cached) {
      event.waitUntil(fresh.catch(() => {}));
      return cached;
    }
    return fresh;
  })());
});
