// The offline copy: every file the game needs is cached at install. Requests
// go to the network first, and each answer refreshes the copy; when the
// network is gone the copy answers, so after one visit the game starts
// offline. (Answering from the copy first could pair one build's script with
// another's WebAssembly while a new build comes in.)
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
    const key = request.mode === "navigate" ? new URL("./", self.location.href).href : request;
    try {
      const response = await fetch(request);
      if (response.ok && response.type === "basic") event.waitUntil(cache.put(key, response.clone()));
      return response;
    } catch (offline) {
      const cached = await cache.match(key, { ignoreSearch: request.mode === "navigate" });
      if (cached) return cached;
      throw offline;
    }
  })());
});
