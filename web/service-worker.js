// Keeps the site in a cache of its own on the first visit, so that the page
// reloads and runs with no network. The cache is named from the contents of
// the files: a new build brings a new worker with a new cache, which takes
// over at once and drops the caches of the builds before it.
'use strict';
const CACHE = 'vektor-@CONTENT_HASH@';
const FILES = ['@FILES@'];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Revalidated with the server: a copy of an older build that the HTTP
    // cache still holds must not be taken into the new cache.
    await cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('vektor-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const cached = await cache.match(event.request, { ignoreSearch: true });
    if (cached !== undefined) return cached;
    try {
      return await fetch(event.request);
    } catch (error) {
      // With no network, a visit to the site's folder itself gets the page.
      const page = event.request.mode === 'navigate' ? await cache.match('vektor.html') : undefined;
      if (page === undefined) throw error;
      return page;
    }
  })());
});
