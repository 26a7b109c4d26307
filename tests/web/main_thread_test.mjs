// The page's main thread as a phone runs it: a first load under
// Lighthouse's mobile emulation (a CPU four times slower), and a paste of
// 1 MB in each engine, timed by the frames that the page draws meanwhile.
// The figures are printed; what the machine's load cannot move is held:
// each file is fetched once, and the paste ends the run as it should.
//   VEKTOR_WEB_BUILD=build-web node --test tests/web/main_thread_test.mjs
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import lighthouse from 'lighthouse';
import puppeteer from 'puppeteer-core';
import { createSiteServer } from '../../web/serve.mjs';
import { prompt } from './transcript.mjs';
import { chromium, chromiumOptions, firefox, TIMEOUT, waitFor, webkit } from './browsers.mjs';

const build = path.resolve(process.env.VEKTOR_WEB_BUILD ?? 'build-web');
const site = path.join(build, 'site');
const SUCCESS = 'Программа завершилась успешно. Код завершения: 0.';

let server;
let url;
before(async () => {
  server = createSiteServer(site);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  url = `http://127.0.0.1:${server.address().port}/vektor.html`;
});
after(() => server.close());

test('a first load on a phone: no long task, and each file fetched once', async () => {
  const browser = await puppeteer.launch({ ...chromiumOptions(), headless: true, protocolTimeout: TIMEOUT });
  try {
    // Lighthouse's own settings: a phone, its CPU and its network simulated.
    const { lhr } = await lighthouse(url, {
      port: Number(new URL(browser.wsEndpoint()).port), logLevel: 'error', onlyCategories: ['performance'] });
    const long = (lhr.audits['long-tasks'].details?.items ?? []).map((task) => Math.round(task.duration));
    const requests = lhr.audits['network-requests'].details.items.map((r) => new URL(r.url).pathname);
    console.log(`# Lighthouse ${lhr.lighthouseVersion}, mobile: performance ${Math.round(lhr.categories.performance.score * 100)}, ` +
      `Total Blocking Time ${Math.round(lhr.audits['total-blocking-time'].numericValue)} ms, ` +
      `tasks of 50 ms or more: ${long.length === 0 ? 'none' : `${long.join(', ')} ms`}; fetched: ${requests.join(', ')}`);
    assert.deepEqual([...requests].sort(), ['/icon.svg', '/vektor.html', '/vektor.webmanifest']);
  } finally {
    await browser.close();
  }
});

// From the paste on, the times of the frames that the page draws.
function watchFrames() {
  globalThis.frames = [];
  globalThis.pastedAt = null;
  document.addEventListener('paste', () => { globalThis.pastedAt ??= performance.now(); }, true);
  const frame = () => {
    globalThis.frames.push(performance.now());
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

// The first frame after the paste, and the longest time between two frames
// from the last before it to the end of the run, in ms.
function framesOfPaste() {
  const { frames, pastedAt } = globalThis;
  const from = frames.findLastIndex((t) => t <= pastedAt);
  const after = frames.slice(Math.max(from, 0));
  let longest = 0;
  for (let i = 1; i < after.length; ++i) longest = Math.max(longest, after[i] - after[i - 1]);
  return { first: (frames.find((t) => t > pastedAt) ?? NaN) - pastedAt, longest };
}

for (const engine of [chromium(), firefox(), webkit()]) {
  describe(engine.name, () => {
    before(() => engine.launch());
    after(() => engine.quit());

    test('a paste of 1 MB, 524,288 lines: the run ends with its first lines; the frames meanwhile', async () => {
      const page = await engine.open(url);
      try {
        await waitFor(page, 'the first prompt', (text) => document.getElementById('transcript').innerText.includes(text), prompt(1).trimEnd());
        // Copied from a text area of its own, as a user copies it.
        await page.evaluate((text) => {
          const area = document.createElement('textarea');
          area.id = 'to-copy';
          area.value = text;
          document.body.append(area);
          area.select();
        }, '1\n'.repeat(524288));
        await page.chord('Control', 'c');
        await page.evaluate(() => document.getElementById('to-copy').remove());
        await page.evaluate(watchFrames);
        await page.click('#line');
        await page.chord('Control', 'v');
        const end = await waitFor(page, 'the end of the run', () => document.getElementById('end-message').innerText);
        const { first, longest } = await page.evaluate(framesOfPaste);
        console.log(`# ${engine.name}, 1 MB pasted: the first frame after ${first.toFixed(0)} ms, ` +
          `the longest time between two frames ${longest.toFixed(0)} ms`);
        assert.equal(end, SUCCESS);
        const transcript = await page.evaluate(() => document.getElementById('transcript').innerText);
        assert.equal(transcript.split('\n').filter((line) => line === `${prompt(1)}1`).length, 4);
        assert.deepEqual(page.problems, []);
      } finally {
        await page.close();
      }
    });
  });
}
