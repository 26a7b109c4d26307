// The site on hosts that change its page: one that adds to it (a comment,
// a banner, a script of its own) still gets an offline copy, the page as
// the host serves it; a page that is not the worker's version, or whose
// program differs from the one that version carries, as in a site half
// uploaded, gets none, and the visitor stays on what the network serves.
// In headless Chromium:
//   VEKTOR_WEB_BUILD=build-web node --test tests/web/offline_test.mjs
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { createSiteServer } from '../../web/serve.mjs';
import { prompt } from './transcript.mjs';
import { chromiumOptions, TIMEOUT, waitFor } from './browsers.mjs';

const build = path.resolve(process.env.VEKTOR_WEB_BUILD ?? 'build-web');
const site = path.join(build, 'site');

let browser;
before(async () => {
  browser = await puppeteer.launch({ ...chromiumOptions(), headless: true, protocolTimeout: TIMEOUT });
});
after(async () => {
  await browser?.close();
});

// A copy of the site whose page, and index, the host has changed with
// `alter(html)`, served as a static host serves it: `body(origin)`.
async function withHost(alter, body) {
  const root = await mkdtemp(path.join(os.tmpdir(), 'vektor-host-'));
  await cp(site, root, { recursive: true });
  const html = alter(await readFile(path.join(site, 'vektor.html'), 'utf8'));
  for (const name of ['vektor.html', 'index.html']) {
    await writeFile(path.join(root, name), html);
    await writeFile(path.join(root, `${name}.gz`), gzipSync(html));
  }
  const server = createSiteServer(root);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    await body(`http://127.0.0.1:${server.address().port}`);
  } finally {
    server.close();
    await rm(root, { recursive: true, force: true });
  }
}

// Replaces the first `from` in the text of the element that begins with
// `start`, so that it differs from what the build inlined there.
function inElement(start, from, to) {
  return (html) => {
    const at = html.indexOf(start);
    assert.ok(at >= 0, `no ${start} in the page`);
    const text = html.indexOf('>', at) + 1;
    const within = html.indexOf(from, text);
    assert.ok(within >= text && within < html.indexOf('</', text), `no ${JSON.stringify(from)} in ${start}`);
    return html.slice(0, within) + to + html.slice(within + from.length);
  };
}

const HOSTS = [
  { name: 'a comment appended', alter: (html) => `${html}<!-- served by a host -->\n`, kept: true,
    mark: 'served by a host' },
  { name: 'a banner and a script of the host\'s put into the page', kept: true, mark: 'hosted here',
    alter: (html) => html.replace('<body>', '<body><div class="banner">hosted here</div><script>globalThis.hosted = 1;</script>')
      .replace('</head>', '<style>.banner { font: 12px sans-serif; }</style></head>') },
  { name: 'the page of another version', kept: false,
    alter: (html) => html.replace(/(<meta name="vektor-page" content=")[0-9a-f]+/, '$10123456789abcdef') },
  { name: 'a script other than the version\'s', kept: false, alter: inElement('<script>\n', '\'use strict\';', '"use strict";') },
  { name: 'a style other than the version\'s', kept: false, alter: inElement('<style>\n', '{', '{ ') },
  { name: 'a module other than the version\'s', kept: false, alter: inElement('<script type="application/wasm"', 'memory', 'memorY') },
];

// The page's worker, from its registration on: its state, until it is
// in charge or has failed.
function followWorker() {
  const register = ServiceWorkerContainer.prototype.register;
  ServiceWorkerContainer.prototype.register = function (...args) {
    return register.apply(this, args).then((registration) => {
      const worker = registration.installing ?? registration.waiting ?? registration.active;
      globalThis.workerState = worker.state;
      worker.addEventListener('statechange', () => { globalThis.workerState = worker.state; });
      return registration;
    });
  };
}

for (const host of HOSTS) {
  test(`a host that serves ${host.name}: ${host.kept ? 'the page is kept, and runs offline' : 'nothing is kept'}`, async () => {
    await withHost(host.alter, async (origin) => {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      page.setDefaultTimeout(TIMEOUT);
      await page.evaluateOnNewDocument(followWorker);
      await page.goto(`${origin}/vektor.html`);
      const state = await waitFor(page, 'the worker in charge, or failed',
        () => ['activated', 'redundant'].includes(globalThis.workerState) && globalThis.workerState);
      const cached = await page.evaluate(async () => {
        const names = await caches.keys();
        return names.length === 0 ? [] : (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname);
      });
      await page.setOfflineMode(true);
      if (host.kept) {
        assert.equal(state, 'activated');
        assert.deepEqual(cached.sort(), ['/icon.svg', '/vektor.html', '/vektor.webmanifest']);
        await page.reload();
        await waitFor(page, 'the first prompt', (text) => document.getElementById('transcript').innerText.includes(text), prompt(1).trimEnd());
        assert.ok((await page.content()).includes(host.mark), 'the page as the host served it');
      } else {
        assert.equal(state, 'redundant');
        assert.deepEqual(cached, []);
        // The browser's own page, that the network is gone.
        await page.reload().catch(() => {});
        assert.equal(await page.evaluate(() => document.getElementById('transcript')), null);
      }
      await context.close();
    });
  });
}
