// The page in the three browser engines, Chromium, Firefox and WebKit, each
// check one body run in each engine (tests/web/browsers.mjs), read back
// from what the page shows. The failure report is held byte for byte
// against node's on the same build; screenshots stay in the build:
//   VEKTOR_WEB_BUILD=build-web node --test tests/web/engines_test.mjs
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createSiteServer } from '../../web/serve.mjs';
import { chromium, firefox, waitFor, webkit } from './browsers.mjs';
import { answers, dialogue } from './transcript.mjs';

const build = path.resolve(process.env.VEKTOR_WEB_BUILD ?? 'build-web');
const site = path.join(build, 'site');
const screenshots = path.join(build, 'page-test');
const CANONICAL = dialogue({ echo: true }).trimEnd().split('\n');
const BAD_INPUT = ['1', 'abc'];

// The report that node writes for the same input, its line ends as the
// page shows them.
function nodeReport() {
  const run = spawnSync(process.execPath, [path.join(build, 'vektor.js')], { input: `${BAD_INPUT.join('\n')}\n` });
  assert.equal(run.status, 1);
  return run.stderr.toString('latin1').replaceAll('\r\n', '\n');
}

// A server of the site of its own, which a test can take off the network.
async function serveSite() {
  const server = createSiteServer(site);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/vektor.html`,
    stop() {
      server.close();
      server.closeAllConnections();
    },
  };
}

const waitForScreen = (page, text) => waitFor(page, `the transcript to end with "${text}"`,
  (s) => document.getElementById('transcript').innerText.trimEnd().endsWith(s), text);
const waitForPrompt = (page, n) => waitForScreen(page, `${n} - я компонента:`);
const endMessage = (page) => waitFor(page, 'the end message', () => document.getElementById('end-message').innerText);

async function screenLines(page) {
  return (await page.evaluate(() => document.getElementById('transcript').innerText)).replace(/\s+$/, '').split('\n');
}

// The focus in the field, as a user who finds it elsewhere puts it there
// with the keyboard.
async function focusFieldByKeyboard(page) {
  if (await page.evaluate(() => document.activeElement?.id !== 'line')) await page.press('Tab');
  await waitFor(page, 'the focus in the field', () => document.activeElement?.id === 'line');
}

async function enterLines(page, lines) {
  for (const [i, line] of lines.entries()) {
    await waitForPrompt(page, i % 6 + 1);
    await page.type(line);
    await page.press('Enter');
  }
}

async function runCanonicalDialogue(page) {
  await enterLines(page, answers);
  await waitForScreen(page, 'Скалярное произведение X и Y = 89');
  await page.press('Enter');
  assert.equal(await endMessage(page), 'Программа завершилась успешно. Код завершения: 0.');
  assert.deepEqual(await screenLines(page), CANONICAL);
}

async function runBadComponent(page, report) {
  await enterLines(page, BAD_INPUT);
  assert.equal(await endMessage(page),
    'Программа завершилась с ошибкой. Код завершения: 1.\nОшибка ввода: строка «abc» — не целое число.');
  const lines = await screenLines(page);
  assert.deepEqual(lines.slice(0, 4), ['Вектор Х', 'Введите координаты вектора.', '1 - я компонента: 1',
    '2 - я компонента: abc']);
  const errors = await page.evaluate(() => [...document.querySelectorAll('#transcript .error')].map((e) => e.textContent));
  assert.deepEqual(errors, [report]);
}

// Puts `text` on the clipboard as a user copies it from another document:
// selected in a text area of its own, with Ctrl+C.
async function copyToClipboard(page, text) {
  await page.evaluate((t) => {
    const area = document.createElement('textarea');
    area.id = 'to-copy';
    area.value = t;
    document.body.append(area);
    area.select();
  }, text);
  await page.chord('Control', 'c');
  await page.evaluate(() => document.getElementById('to-copy').remove());
}

async function screenshot(page, name) {
  await mkdir(screenshots, { recursive: true });
  await page.screenshot(path.join(screenshots, name));
}

// Chromium before 113 or so, and browsers built on it, refuse to compile or
// instantiate a module of more than 4 KB on the main thread.
function refuseSynchronousCompile() {
  const refuse = (Native, name, use) => new Proxy(Native, {
    construct(target, args) {
      const size = args[0]?.byteLength ?? Infinity;
      if (size > 4096) {
        globalThis.refusedOnMainThread = (globalThis.refusedOnMainThread ?? 0) + 1;
        throw new RangeError(`WebAssembly.${name} is disallowed on the main thread, if the buffer size is larger than 4KB. Use WebAssembly.${use}.`);
      }
      return Reflect.construct(target, args);
    },
  });
  WebAssembly.Module = refuse(WebAssembly.Module, 'Compile', 'compile');
  WebAssembly.Instance = refuse(WebAssembly.Instance, 'Instance', 'instantiate');
}

let report;
let server;
before(async () => {
  report = nodeReport();
  server = await serveSite();
});
after(() => server.stop());

for (const engine of [chromium(), firefox(), webkit()]) {
  describe(engine.name, () => {
    before(() => engine.launch());
    after(() => engine.quit());

    const check = (name, body) => test(name, async () => {
      const page = await engine.open(server.url);
      try {
        await body(page);
        assert.deepEqual(page.problems, []);
      } finally {
        await page.close();
      }
    });

    check('the canonical dialogue, then run again: a bad component, reported as node reports it', async (page) => {
      await page.click('#line');
      await runCanonicalDialogue(page);
      await screenshot(page, `${engine.name}-dialogue.png`);
      await page.click('#again');
      await runBadComponent(page, report);
      await screenshot(page, `${engine.name}-bad-component.png`);
    });

    check('the keyboard alone: the dialogue, then run again', async (page) => {
      await waitForPrompt(page, 1);
      await focusFieldByKeyboard(page);
      await runCanonicalDialogue(page);
      await page.press('Tab');
      await waitFor(page, 'the focus on «Запустить снова»', () => document.activeElement?.id === 'again');
      await page.press('Space');
      await waitForPrompt(page, 1);
      await enterLines(page, ['5']);
      await waitForPrompt(page, 2);
      assert.deepEqual(await screenLines(page), ['Вектор Х', 'Введите координаты вектора.', '1 - я компонента: 5',
        '2 - я компонента:']);
    });

    check('a paste of several lines hands over each, and the run ends with its last', async (page) => {
      await waitForPrompt(page, 1);
      await copyToClipboard(page, `${answers.join('\n')}\n\n`);
      await page.click('#line');
      await page.chord('Control', 'v');
      assert.equal(await endMessage(page), 'Программа завершилась успешно. Код завершения: 0.');
      assert.deepEqual(await screenLines(page), CANONICAL);
    });

    test('once visited, the page reloads and runs with its server gone', async () => {
      const own = await serveSite();
      const page = await engine.open(own.url);
      try {
        await waitForPrompt(page, 1);
        await waitFor(page, 'the service worker to control the page', () => navigator.serviceWorker.controller !== null);
        own.stop();
        await page.reload();
        await page.click('#line');
        await runCanonicalDialogue(page);
        assert.deepEqual(page.problems.filter((p) => !/ERR_CONNECTION_REFUSED|NetworkError/.test(p)), []);
      } finally {
        own.stop();
        await page.close();
      }
    });

    if (engine.name === 'chromium') {
      test('a browser that compiles no module over 4 KB on the main thread runs the dialogue, and again', async () => {
        const page = await engine.open(server.url, { beforeScripts: refuseSynchronousCompile });
        try {
          await page.click('#line');
          await runCanonicalDialogue(page);
          await page.click('#again');
          await runBadComponent(page, report);
          assert.ok(await page.evaluate(() => globalThis.refusedOnMainThread > 0), 'nothing was refused');
          assert.deepEqual(page.problems, []);
        } finally {
          await page.close();
        }
      });
    }
  });
}
