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
import { contrast } from './contrast.mjs';
import {
  AGAIN, answers, dialogue, DIVISION_BY_ZERO, enteringX, failure, INTERRUPTED, notAnInteger, outOfRange, prompt,
  scalarProduct, SUCCESS, tooLong,
} from './transcript.mjs';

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
const waitForPrompt = (page, n) => waitForScreen(page, prompt(n).trimEnd());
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
  await waitForScreen(page, scalarProduct(89));
  await page.press('Enter');
  assert.equal(await endMessage(page), SUCCESS);
  assert.deepEqual(await screenLines(page), CANONICAL);
}

async function runBadComponent(page, report) {
  await enterLines(page, BAD_INPUT);
  assert.equal(await endMessage(page), failure(notAnInteger('abc')));
  const lines = await screenLines(page);
  assert.deepEqual(lines.slice(0, 4), enteringX(BAD_INPUT, { waiting: false }));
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

// The page again, in a frame `width` px wide at the top of the page, where
// a classic scrollbar, in an engine that draws one, takes its share as on
// a desktop.
async function openFrame(page, width) {
  await page.evaluate((w) => {
    const frame = document.createElement('iframe');
    frame.id = 'frame';
    frame.src = 'vektor.html';
    frame.style.cssText = `display: block; width: ${w}px; height: 600px; border: 0`;
    document.body.prepend(frame);
  }, width);
  await waitFor(page, `the first prompt in a frame ${width} px wide`,
    (p) => document.getElementById('frame').contentDocument?.getElementById('transcript')?.innerText.trimEnd().endsWith(p),
    prompt(1).trimEnd());
}

// Hands `lines` over to the frame's run, as a paste does, and gives the
// message at its end.
async function runInFrame(page, lines) {
  await page.evaluate((text) => {
    const field = document.getElementById('frame').contentDocument.getElementById('line');
    field.dispatchEvent(new InputEvent('beforeinput', { data: text, inputType: 'insertText', bubbles: true, cancelable: true }));
  }, lines.map((line) => `${line}\n`).join(''));
  return waitFor(page, 'the end message in the frame',
    () => document.getElementById('frame').contentDocument.getElementById('end-message').innerText);
}

// How the frame's page is laid out: its width and that of its content, the
// transcript's lines and the rows of the screen they take, the parts of the
// typed lines and of the explanation that stand outside the console or the
// page, and for a message the console's text size, and the width of 43
// columns and of the console's text.
function frameLayout() {
  const doc = document.getElementById('frame').contentDocument;
  const style = getComputedStyle(doc.getElementById('screen'));
  const range = doc.createRange();
  range.selectNodeContents(doc.getElementById('transcript'));
  const rows = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.bottom))).size;
  const outside = (selector, box) => [...doc.querySelectorAll(selector)].flatMap((e) => [...e.getClientRects()])
    .filter((r) => r.width > 1 && (r.left < box.left - 0.5 || r.right > box.right + 0.5)).length;
  const screen = doc.getElementById('screen').getBoundingClientRect();
  const content = doc.documentElement.clientWidth;
  const probe = doc.createElement('span');
  probe.textContent = '0'.repeat(43);
  doc.getElementById('screen').append(probe);
  const columns = probe.getBoundingClientRect().width;
  probe.remove();
  return {
    font: style.fontSize,
    columns,
    text: doc.getElementById('screen').clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
    scrollWidth: doc.documentElement.scrollWidth,
    content,
    lines: doc.getElementById('transcript').innerText.trimEnd().split('\n').length,
    rows,
    typedOutside: outside('#transcript .typed', screen),
    causeOutside: outside('#end-message', { left: 0, right: content }),
  };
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
      await waitFor(page, `the focus on «${AGAIN}»`, () => document.activeElement?.id === 'again');
      await page.press('Space');
      await waitForPrompt(page, 1);
      await enterLines(page, ['5']);
      await waitForPrompt(page, 2);
      assert.deepEqual(await screenLines(page), enteringX(['5']));
    });

    check('a paste of several lines hands over each, and the run ends with its last', async (page) => {
      await waitForPrompt(page, 1);
      await copyToClipboard(page, `${answers.join('\n')}\n\n`);
      await page.click('#line');
      await page.chord('Control', 'v');
      assert.equal(await endMessage(page), SUCCESS);
      assert.deepEqual(await screenLines(page), CANONICAL);
    });

    check('nothing scrolls sideways, at 320 px zoomed to 200 % too; from 320 px no line of the results wraps',
      async (page) => {
        // The longest lines the results can have: a division by zero, and
        // the most negative product and component.
        const constant = ['1', '1', '1', '1', '1', '1', '-2147483648', '0', '0', '0', '0', '0', ''];
        // 160 px is 320 px zoomed to 200 %: the lines may wrap there, but
        // nothing scrolls sideways.
        for (const width of [160, 320, 360]) {
          await openFrame(page, width);
          assert.equal(await runInFrame(page, constant), SUCCESS);
          let layout = await page.evaluate(frameLayout);
          console.log(`# ${engine.name} at ${width} px: ${layout.content} px of content`);
          assert.ok(layout.scrollWidth <= layout.content, `${width} px: the page is ${layout.scrollWidth} px wide`);
          const screen = await page.evaluate(() => document.getElementById('frame').contentDocument.getElementById('transcript').innerText);
          assert.ok(screen.includes(DIVISION_BY_ZERO) && screen.includes(scalarProduct(-2147483648)));
          // The frame at the top, drawn.
          await page.evaluate(() => new Promise((resolve) => {
            scrollTo(0, 0);
            requestAnimationFrame(() => requestAnimationFrame(resolve));
          }));
          if (width >= 320) await screenshot(page, `${engine.name}-${width}.png`);
          if (width >= 320) assert.equal(layout.rows, layout.lines, `${width} px: a line of the dialogue wraps: ${JSON.stringify(layout)}`);

          // 60 digits, and a line of 200 characters with no blank.
          await page.evaluate(() => document.getElementById('frame').contentDocument.getElementById('again').click());
          const digits = '7'.repeat(60);
          assert.equal(await runInFrame(page, [digits]), failure(tooLong(`${'7'.repeat(40)}…`)));
          await page.evaluate(() => document.getElementById('frame').contentDocument.getElementById('again').click());
          const word = 'ф'.repeat(200);
          assert.equal(await runInFrame(page, [word]), failure(notAnInteger(`${'ф'.repeat(40)}…`)));
          layout = await page.evaluate(frameLayout);
          assert.ok(layout.scrollWidth <= layout.content, `${width} px: the page is ${layout.scrollWidth} px wide`);
          assert.deepEqual([layout.typedOutside, layout.causeOutside], [0, 0], `${width} px: a part of a line stands outside`);
          await page.evaluate(() => document.getElementById('frame').remove());
        }
      });

    check('a number out of range is explained with the range', async (page) => {
      await enterLines(page, ['-2147483649']);
      assert.equal(await endMessage(page), failure(outOfRange('-2147483649')));
    });

    check('Ctrl+C copies a selection, and with nothing selected interrupts the run', async (page) => {
      await waitForPrompt(page, 1);
      await focusFieldByKeyboard(page);
      await page.type('12');
      await page.chord('Control', 'a');
      await page.chord('Control', 'c');
      const state = () => page.evaluate(() => [document.getElementById('line').value, document.getElementById('end-message').innerText]);
      assert.deepEqual(await state(), ['12', '']);
      // The selection typed over: nothing is selected.
      await page.type('3');
      await page.chord('Control', 'c');
      assert.equal(await endMessage(page), INTERRUPTED);
      assert.deepEqual(await screenLines(page), [...enteringX([], { waiting: false }), `${prompt(1)}3^C`]);
      await page.press('Tab');
      await waitFor(page, `the focus on «${AGAIN}»`, () => document.activeElement?.id === 'again');
      await page.press('Space');
      await enterLines(page, ['5']);
      await waitForPrompt(page, 2);
      assert.deepEqual(await screenLines(page), enteringX(['5']));
    });

    check('the focus ring stands out, 3:1 at least against the page and against the button', async (page) => {
      // The scheme is emulated only where the engine's automation can.
      const schemes = engine.name === 'chromium' ? [
        [{ name: 'prefers-color-scheme', value: 'light' }],
        [{ name: 'prefers-color-scheme', value: 'dark' }],
        [{ name: 'forced-colors', value: 'active' }],
      ] : [null];
      const ring = () => {
        const element = document.activeElement;
        const style = getComputedStyle(element);
        const behind = element.id === 'line' ? document.getElementById('screen') : document.body;
        return { id: element.id, visible: element.matches(':focus-visible'), style: style.outlineStyle,
          width: parseFloat(style.outlineWidth), colour: style.outlineColor,
          own: style.backgroundColor, around: getComputedStyle(behind).backgroundColor };
      };
      const cdp = engine.name === 'chromium' ? await page.raw.createCDPSession() : null;
      const measure = async (what) => {
        for (const features of schemes) {
          if (features !== null) await cdp.send('Emulation.setEmulatedMedia', { features });
          const found = await page.evaluate(ring);
          const scheme = `${what}, ${JSON.stringify(features)}`;
          assert.deepEqual([found.visible, found.style], [true, 'solid'], scheme);
          assert.ok(found.width >= 2, `${scheme}: a ring of ${found.width} px`);
          for (const against of [found.own, found.around]) {
            assert.ok(contrast(found.colour, against) >= 3, `${scheme}: ${found.colour} against ${against}`);
          }
        }
      };
      await waitForPrompt(page, 1);
      await focusFieldByKeyboard(page);
      await measure('the field');
      await page.type('x');
      await page.press('Enter');
      await endMessage(page);
      await page.press('Tab');
      await waitFor(page, `the focus on «${AGAIN}»`, () => document.activeElement?.id === 'again');
      await measure(`«${AGAIN}»`);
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
