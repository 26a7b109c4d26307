// Keeps the site in a cache of its own on the first visit, so that the page
// reloads and runs with no network. Each version of the site has a worker
// of its own, which lists the version's files with the hash of each, and
// for the page its version and the hash of each element that carries its
// program (its style, its scripts and the module): it installs only once
// it has fetched every file as that version wrote it, and a page of that
// version whose program is whole, so that a site still half uploaded (this
// worker new, the page old) is tried again at a later visit. A host may
// add to the page, as hosts that inject a banner, analytics or a comment
// do, and the page is still kept as the host serves it. A new version
// waits until the page asks for it, or until no page of the old one is
// open; only version 1.0.0, whose page cannot ask, is taken over from at
// once.
//
// Several copies of the site can share an origin, each in a folder of its
// own: a copy's caches are named by its worker's scope, and it deletes only
// its own.
'use strict';
const VERSION = '@VERSION@';
const FILES = { '@FILES@': '' };  // each file of the version but the page, with its hash as `integrity` has it
const PAGE_PROGRAM = { '@PAGE@': '' };  // the page's version, and the SHA-256 of the text of each element inlined
const PAGE = 'vektor.html';
const SCOPE = self.registration.scope;
const OWN = `vektor ${SCOPE} `;  // where the names of this copy's caches begin
const CACHE = OWN + VERSION;

// The folder itself and its index are the page, as a static host serves it.
function isPage(url) {
  const address = new URL(url);
  address.search = '';
  address.hash = '';
  return [SCOPE, `${SCOPE}index.html`, `${SCOPE}${PAGE}`].includes(address.href);
}

// The address by which a visitor has just loaded the page, whose copy the
// browser's own cache then holds: a first visit fetches the page once.
async function pageAddress() {
  const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  return windows.map((client) => client.url).find(isPage) ?? PAGE;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const page = await pageAddress();
    // Revalidated with the server, whose copy must be the one hashed here.
    const [pageResponse, ...responses] = await Promise.all([fetch(page, { cache: 'no-cache' }),
      ...Object.entries(FILES).map(([name, integrity]) => fetch(name, { cache: 'no-cache', integrity }))]);
    if (!(await carriesThisProgram(pageResponse.clone()))) throw new Error(`${page} is not the page of version ${VERSION}`);
    const cache = await caches.open(CACHE);
    try {
      await Promise.all([cache.put(PAGE, pageResponse), ...Object.keys(FILES).map((name, i) => cache.put(name, responses[i]))]);
    } catch (error) {
      await caches.delete(CACHE);
      throw error;
    }
    // The worker of version 1.0.0 has no page that could ask for this
    // version: a reload gets its own page from its cache again, for as long
    // as any page of it is open. It took over at once itself, and its page
    // holds all that it runs, so this version does the same to it. Its cache
    // tells that it is the worker in charge: each later version deletes that
    // cache as it takes over, and then waits to be asked.
    for (const name of await caches.keys()) {
      if (await isFirstVersionHere(name)) {
        await self.skipWaiting();
        break;
      }
    }
  })());
});

async function sha256(text) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// Whether the page served is this version's, with its program whole: it
// names this version, and among the texts of its scripts and styles are
// those of every element that this version inlined. What a host added
// around them does not count.
async function carriesThisProgram(response) {
  if (!response.ok) return false;
  const html = await response.text();
  if (/<meta name="vektor-page" content="([0-9a-f]+)">/.exec(html)?.[1] !== PAGE_PROGRAM.version) return false;
  const texts = new Set();
  for (const [, , text] of html.matchAll(/<(script|style)\b[^>]*>([\s\S]*?)<\/\1/gi)) texts.add(await sha256(text));
  return PAGE_PROGRAM.parts.every((part) => texts.has(part));
}

self.addEventListener('message', (event) => {
  if (event.data === 'activate') self.skipWaiting();
});

// A cache of version 1.0.0 of this copy: named as that version named its
// caches, "vektor-" and a hash, whichever folder it was in, and holding
// only files of this folder.
async function isFirstVersionHere(name) {
  if (!/^vektor-[0-9a-f]{16}$/.test(name)) return false;
  const requests = await (await caches.open(name)).keys();
  return requests.length > 0 && requests.every((r) => r.url.startsWith(SCOPE) && !r.url.slice(SCOPE.length).includes('/'));
}

// A cache of an earlier version of this copy: named by this scope, or one
// of version 1.0.0.
async function isOwnEarlier(name) {
  if (name === CACHE) return false;
  return name.startsWith(OWN) || isFirstVersionHere(name);
}

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (await isOwnEarlier(name)) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const page = event.request.mode === 'navigate' && isPage(event.request.url);
    const cached = await cache.match(page ? PAGE : event.request, { ignoreSearch: true });
    if (cached !== undefined) return cached;
    try {
      return await fetch(event.request);
    } catch (error) {
      // With no network, a visit to any address of the folder gets the page.
      const fallback = event.request.mode === 'navigate' ? await cache.match(PAGE) : undefined;
      if (fallback === undefined) throw error;
      return fallback;
    }
  })());
});
