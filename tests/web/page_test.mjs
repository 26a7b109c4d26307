// The page in headless Chromium, driven as its users drive it (keyboards,
// soft keyboards, the clipboard, an input method, a screen reader's view,
// a slow network and none, pastes of any size) and read back from what it
// shows, and the site as hosts serve it and update it. Every step waits for
// what the page shows, and a wait that times out says what the page showed
// then; screenshots of each device after its dialogue, in the light and the
// dark scheme, stay in the build:
//   VEKTOR_WEB_BUILD=build-web node --test tests/web/page_test.mjs
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cp, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';
import { gzipSync } from 'node:zlib';
import { AxePuppeteer } from '@axe-core/puppeteer';
import lighthouse from 'lighthouse';
import puppeteer, { KnownDevices, PredefinedNetworkConditions } from 'puppeteer-core';
import { createSiteServer } from '../../web/serve.mjs';
import { chromiumOptions, explained, TIMEOUT, waitFor } from './browsers.mjs';
import { contrast } from './contrast.mjs';
import {
  AGAIN, answers, dialogue, DIVISION_BY_ZERO, ENTRY_END, enteringX, failure, hexOutOfRange, INTERRUPTED, NO_INTEGER,
  notAnInteger, OTHER_FAILURE, outOfRange, prompt, scalarProduct, SUCCESS, tooLong,
} from './transcript.mjs';

const build = path.resolve(process.env.VEKTOR_WEB_BUILD ?? 'build-web');
const site = path.join(build, 'site');
const SITE_FILES = ['vektor.html', 'index.html', 'service-worker.js', 'vektor.webmanifest', 'icon.svg'];
const desktop = (width, height) => ({ viewport: { width, height }, userAgent: null });
const DEVICES = [
  { name: 'desktop-1280x800', emulation: desktop(1280, 800), phone: false },
  { name: 'desktop-1366x657', emulation: desktop(1366, 657), phone: false },
  { name: 'pixel-5', emulation: KnownDevices['Pixel 5'], phone: true },
  { name: 'iphone-13', emulation: KnownDevices['iPhone 13'], phone: true },
  { name: 'phone-360', emulation: KnownDevices['Moto G4'], phone: true },
  { name: 'phone-320', emulation: KnownDevices['iPhone SE'], phone: true },
];
const DESKTOP = DEVICES[0];

const CANONICAL = dialogue({ echo: true }).trimEnd().split('\n');
const REPORT = [/^Exception EInOutError in module vektor\.wasm at [0-9A-F]{8}\.$/, /^Invalid numeric input\.$/];

let browser;
let server;
let origin;
let responses = [];  // what the server sent: {name, bytes, status}

before(async () => {
  server = createSiteServer(site, (name, bytes, status) => responses.push({ name, bytes, status }));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await puppeteer.launch({ ...chromiumOptions(), headless: true, protocolTimeout: TIMEOUT });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page in a context of its own (nothing cached, no service worker yet),
// as `device` shows it in the colour `scheme`. Its errors and failed
// requests are collected for assertClean.
async function openPage(device, { scheme = 'light', context = null, url = `${origin}/vektor.html` } = {}) {
  context ??= await browser.createBrowserContext();
  const page = await context.newPage();
  page.setDefaultTimeout(TIMEOUT);
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') page.problems.push(`${message.type()}: ${message.text()}`);
  });
  page.on('requestfailed', (request) => page.problems.push(`failed: ${request.url()} ${request.failure()?.errorText}`));
  page.on('response', (response) => {
    if (response.status() >= 400) page.problems.push(`${response.status()}: ${response.url()}`);
  });
  if (device.emulation.userAgent === null) {
    await page.setViewport(device.emulation.viewport);
  } else {
    await page.emulate(device.emulation);
  }
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
  page.device = device;
  page.cdp = await page.createCDPSession();
  if (url !== null) await page.goto(url);
  return page;
}

async function close(page) {
  await page.browserContext().close();
}

function assertClean(page) {
  assert.deepEqual(page.problems, []);
  assert.deepEqual(responses.filter((r) => r.status >= 400), []);
}

// The transcript's lines as shown, without the empty lines at its end.
async function screenLines(page) {
  const text = await page.$eval('#transcript', (e) => e.innerText);
  return text.replace(/\s+$/, '').split('\n');
}

function waitForSelector(page, selector, options = {}) {
  return explained(page, selector, () => page.waitForSelector(selector, options));
}

// Waits until the transcript ends with `text` (blanks at the end aside).
async function waitForScreen(page, text) {
  await waitFor(page, `the transcript to end with ${JSON.stringify(text)}`,
    (s) => document.getElementById('transcript').innerText.trimEnd().endsWith(s), text);
}

async function waitForPrompt(page, n) {
  await waitForScreen(page, prompt(n).trimEnd());
}

// The element that has the focus: its id, else its tag.
const focused = (page) => page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);

// The field takes the focus as the page draws its frame.
async function waitForFocus(page) {
  await waitFor(page, 'the focus in the field', () => document.activeElement?.id === 'line');
}

async function chord(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// Types a line and Enter: on a desktop key by key, on a phone as a soft
// keyboard commits its text.
async function enterLine(page, text) {
  if (page.device.phone) {
    if (text !== '') await page.cdp.send('Input.insertText', { text });
  } else {
    await page.keyboard.type(text);
  }
  await page.keyboard.press('Enter');
}

async function endMessage(page) {
  const message = await waitForSelector(page, '#end-message:not(:empty)');
  return message.evaluate((e) => e.innerText);
}

async function activate(page, selector) {
  if (page.device.phone) {
    await page.tap(selector);
  } else {
    await page.click(selector);
  }
}

// Waits until the element is inside the part of the page that is shown,
// where the page scrolls it as it draws its next frame.
async function waitInView(page, selector) {
  await waitFor(page, `${selector} in view`, (s) => {
    const box = document.querySelector(s).getBoundingClientRect();
    return box.height > 0 && box.top >= 0 && box.bottom <= visualViewport.height;
  }, selector);
}

// A finger down near the top of the screen, moved down over most of it.
async function swipeDown(page) {
  const height = await page.evaluate(() => innerHeight);
  const touch = (type, y) => page.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: y === null ? [] : [{ x: 100, y }] });
  await touch('touchStart', height * 0.1);
  for (let y = height * 0.1; y <= height * 0.8; y += 20) await touch('touchMove', y);
  await touch('touchEnd', null);
}

async function runCanonicalDialogue(page) {
  for (let i = 0; i < answers.length; ++i) {
    await waitForPrompt(page, i % 6 + 1);
    await waitInView(page, '#line');
    await enterLine(page, answers[i]);
  }
  await waitForScreen(page, scalarProduct(89));
  assert.equal(await page.$eval('#end-message', (e) => e.innerText), '', 'the run waits for the final Enter');
  await enterLine(page, '');
  assert.equal(await endMessage(page), SUCCESS);
  assert.deepEqual(await screenLines(page), CANONICAL);
}

// The lines of the screen that the transcript takes: as many as it has
// lines where none of them wraps.
async function screenRows(page) {
  return page.$eval('#transcript', (transcript) => {
    const range = document.createRange();
    range.selectNodeContents(transcript);
    return new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.bottom))).size;
  });
}

// Nothing scrolls sideways, and the failure report wraps inside the screen.
async function assertFitsWidth(page) {
  const widths = await page.evaluate(() => ({ page: document.documentElement.scrollWidth, view: innerWidth }));
  assert.ok(widths.page <= widths.view, `the page is ${widths.page} px wide in a ${widths.view} px view`);
  const overflow = await page.evaluate(() => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const rects = [...document.querySelectorAll('#transcript .error')].flatMap((e) => [...e.getClientRects()]);
    return rects.filter((r) => r.width > 1 && (r.left < screen.left || r.right > screen.right)).length;
  });
  assert.equal(overflow, 0);
}

async function screenshot(page, name) {
  const dir = path.join(build, 'page-test');
  await mkdir(dir, { recursive: true });
  await page.screenshot({ path: path.join(dir, name), fullPage: true });
}

// The page's script, run without a page: what it defines for itself.
async function pageScript() {
  const context = vm.createContext({});
  vm.runInContext(await readFile(new URL('../../web/console.js', import.meta.url), 'utf8'), context);
  return context;
}

test('the explanation of a failure is true for every kind of line and report', async () => {
  const { explainFailure } = await pageScript();
  const invalid = 'Exception EInOutError in module vektor.wasm at 000039A7.\nInvalid numeric input.\n';
  const megabyte = '7'.repeat(1 << 20);
  const cases = [
    // Numbers beyond 32 bits, in either base, either way, after blanks.
    [invalid, '2147483648', outOfRange('2147483648')],
    [invalid, '-2147483649', outOfRange('-2147483649')],
    [invalid, ' \t+0002147483648 junk', outOfRange('+0002147483648')],
    [invalid, '99999999999', outOfRange('99999999999')],
    [invalid, '$100000000', hexOutOfRange('$100000000')],
    [invalid, '-0x1FFFFFFFF', hexOutOfRange('-0x1FFFFFFFF')],
    // Longer than 32 bytes, whatever the value.
    [invalid, `${'0'.repeat(32)}1`, tooLong(`${'0'.repeat(32)}1`)],
    [invalid, megabyte, tooLong(`${'7'.repeat(40)}…`)],
    [invalid, `-$${'0'.repeat(31)}`, tooLong(`-$${'0'.repeat(31)}`)],
    // Not a number at all: the line is quoted, up to 40 characters.
    [invalid, 'abc', notAnInteger('abc')],
    [invalid, '12abc 5', notAnInteger('12abc 5')],
    [invalid, '1.5', notAnInteger('1.5')],
    [invalid, '--5', notAnInteger('--5')],
    [invalid, '- 5', notAnInteger('- 5')],
    [invalid, '0x', notAnInteger('0x')],
    [invalid, '$', notAnInteger('$')],
    [invalid, '٣', notAnInteger('٣')],
    [invalid, 'минус пять', notAnInteger('минус пять')],
    [invalid, `${'x'.repeat(33)}1`, notAnInteger(`${'x'.repeat(33)}1`)],
    [invalid, 'я'.repeat(41), notAnInteger(`${'я'.repeat(40)}…`)],
    [invalid, '😀'.repeat(41), notAnInteger(`${'😀'.repeat(40)}…`)],
    // A line with nothing on it, or one that is a valid number, is not what
    // failed: nothing is said of it.
    [invalid, '', NO_INTEGER],
    [invalid, ' \t ', NO_INTEGER],
    [invalid, '-2147483648', NO_INTEGER],
    // Any other report.
    ['Exception EInvalidOp in module vektor.wasm at 00001234.\nInvalid floating point operation.\n', 'abc', OTHER_FAILURE],
    ['Exception EInOutError in module vektor.wasm at 000039A7.\nDisk full.\n', '1', OTHER_FAILURE],
    ['Trap in module vektor.wasm: divide by zero.\n', '1', OTHER_FAILURE],
  ];
  for (const [report, line, expected] of cases) {
    assert.equal(explainFailure(report, line), expected, `${JSON.stringify(line.slice(0, 50))} after ${JSON.stringify(report)}`);
  }
});

for (const device of DEVICES) {
  test(`${device.name}: the canonical dialogue, each line whole, then a bad component`, async () => {
    responses = [];
    const page = await openPage(device);
    if (device.phone) await page.tap('#line');
    await runCanonicalDialogue(page);
    await waitInView(page, '#again');
    await assertFitsWidth(page);
    assert.equal(await screenRows(page), CANONICAL.length, 'a line of the dialogue wraps');
    await screenshot(page, `${device.name}-dialogue-light.png`);
    if (device.phone) {
      // A finger swipes back to the top of the dialogue.
      assert.ok(await page.evaluate(() => scrollY > 0));
      for (let swipes = 0; swipes < 10 && await page.evaluate(() => scrollY > 0); ++swipes) await swipeDown(page);
      assert.equal(await page.evaluate(() => scrollY), 0);
    }

    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    await activate(page, '#again');
    await waitForPrompt(page, 1);
    await enterLine(page, '1');
    await waitForPrompt(page, 2);
    await enterLine(page, 'abc');
    assert.equal(await endMessage(page), failure(notAnInteger('abc')));
    const lines = await screenLines(page);
    assert.deepEqual(lines.slice(0, 4), enteringX(['1', 'abc'], { waiting: false }));
    assert.equal(lines.length, 6);
    assert.match(lines[4], REPORT[0]);
    assert.match(lines[5], REPORT[1]);
    const colours = await page.$eval('#transcript .error', (e) => [getComputedStyle(e).color, getComputedStyle(e.parentNode).color]);
    assert.notEqual(colours[0], colours[1]);
    await assertFitsWidth(page);
    await screenshot(page, `${device.name}-bad-component-dark.png`);
    assertClean(page);
    await close(page);
  });
}

test('the text has a contrast of 4.5:1 at least, in the light and the dark scheme', async () => {
  for (const scheme of ['light', 'dark']) {
    const page = await openPage(DESKTOP, { scheme });
    await waitForPrompt(page, 1);
    await enterLine(page, 'x');
    await endMessage(page);
    const pairs = await page.evaluate(() => {
      const colour = (selector, property = 'color') => getComputedStyle(document.querySelector(selector))[property];
      return {
        text: [colour('h1'), colour('body', 'backgroundColor')],
        hint: [colour('#hint'), colour('body', 'backgroundColor')],
        footer: [colour('footer'), colour('body', 'backgroundColor')],
        output: [colour('#transcript'), colour('#screen', 'backgroundColor')],
        typed: [colour('#transcript .typed'), colour('#screen', 'backgroundColor')],
        error: [colour('#transcript .error'), colour('#screen', 'backgroundColor')],
        field: [colour('#line'), colour('#line', 'backgroundColor')],
        button: [colour('#again'), colour('#again', 'backgroundColor')],
      };
    });
    for (const [name, [fore, back]] of Object.entries(pairs)) {
      assert.ok(contrast(fore, back) >= 4.5, `${scheme} ${name}: ${fore} on ${back}, ${contrast(fore, back).toFixed(2)}`);
    }
    await close(page);
  }
});

test('editing keys edit the line in the field and leave the number as typed', async () => {
  const page = await openPage(DESKTOP);
  await waitForPrompt(page, 1);
  // "13", back one, "2", to the end, "9" and its deletion, to the start,
  // Delete the "1"... and type it again; the other keys change nothing.
  await page.keyboard.type('13');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.type('2');
  await page.keyboard.press('End');
  await page.keyboard.type('9');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Home');
  await page.keyboard.press('Delete');
  await page.keyboard.type('1');
  for (const key of ['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Insert', 'F1', 'Escape']) await page.keyboard.press(key);
  assert.equal(await page.$eval('#line', (e) => e.value), '123');
  await page.keyboard.press('Enter');
  await waitForPrompt(page, 2);
  assert.deepEqual(await screenLines(page), enteringX(['123']));
  assertClean(page);
  await close(page);
});

test('Ctrl+V pastes, also several lines at once; Ctrl+C copies', async () => {
  const page = await openPage(DESKTOP);
  await page.browserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-sanitized-write']);
  await waitForPrompt(page, 1);
  // The keys go to the field only if it has the focus: it had none at
  // times on a busy machine, when the page was drawn before its script ran.
  assert.equal(await focused(page), 'line');
  await page.evaluate(() => navigator.clipboard.writeText('42'));
  await chord(page, 'KeyV');
  await page.keyboard.press('Enter');
  await waitForPrompt(page, 2);
  // Lines end in CR LF, LF or CR; what follows the last stays in the field.
  await page.evaluate(() => navigator.clipboard.writeText('-7\r\n$1F\n0x1F\rx1'));
  await chord(page, 'KeyV');
  await waitForPrompt(page, 5);
  assert.equal(await page.$eval('#line', (e) => e.value), 'x1');
  await page.keyboard.type('F');
  await chord(page, 'KeyA');
  await chord(page, 'KeyC');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'x1F');
  await page.keyboard.press('Enter');
  await waitForPrompt(page, 6);
  assert.deepEqual(await screenLines(page), enteringX(['42', '-7', '$1F', '0x1F', 'x1F']));
  assertClean(page);
  await close(page);
});

test('a soft keyboard\'s text with line ends hands over each line', async () => {
  const page = await openPage(DEVICES[2]);
  await page.tap('#line');
  await waitForPrompt(page, 1);
  await page.cdp.send('Input.insertText', { text: '1\n2\n3' });
  await waitForPrompt(page, 3);
  assert.equal(await page.$eval('#line', (e) => e.value), '3');
  await page.keyboard.press('Enter');
  await waitForPrompt(page, 4);
  assert.deepEqual(await screenLines(page), enteringX(['1', '2', '3']));
  assertClean(page);
  await close(page);
});

test('an input method composes in the field, and its Enter only commits', async () => {
  const page = await openPage(DESKTOP);
  await waitForPrompt(page, 1);
  await page.keyboard.type('1');
  await page.cdp.send('Input.imeSetComposition', { text: '中', selectionStart: 1, selectionEnd: 1 });
  await page.keyboard.press('Enter');
  await page.cdp.send('Input.insertText', { text: '中' });
  assert.equal(await page.$eval('#line', (e) => e.value), '1中');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('2');
  // What the field shows is what the program reads.
  assert.equal(await page.$eval('#line', (e) => e.value), '12');
  await page.keyboard.press('Enter');
  await waitForPrompt(page, 2);
  assert.deepEqual(await screenLines(page), enteringX(['12']));
  assertClean(page);
  await close(page);
});

// The accessibility tree as a flat list of its nodes, each with `text`, the
// text of the static texts under it.
async function accessibleNodes(page) {
  const nodes = [];
  const walk = (node) => {
    nodes.push(node);
    node.text = node.role === 'StaticText' ? node.name : '';
    for (const child of node.children ?? []) node.text += walk(child);
    return node.text;
  };
  walk(await page.accessibility.snapshot({ interestingOnly: false }));
  return nodes;
}

// The nodes other than text whose name holds `text`: a screen reader says
// such a name as well as the text it finds in the page.
const namedWith = (nodes, text) => nodes.filter((n) => !['StaticText', 'InlineTextBox'].includes(n.role) && n.name?.includes(text))
  .map((n) => n.role);

test('a screen reader finds the dialogue with each prompt once, the field, the report and the end', async () => {
  const page = await openPage(DESKTOP);
  assert.equal(await page.$eval('html', (e) => e.lang), 'ru');
  await waitForPrompt(page, 1);
  let nodes = await accessibleNodes(page);
  const input = nodes.find((n) => n.role === 'textbox');
  const FIELD = 'Строка ввода';
  assert.equal(input?.name, FIELD);
  assert.equal(input?.focused, true);
  const log = nodes.find((n) => n.role === 'log');
  assert.equal(log?.name, 'Диалог программы');
  assert.equal(log?.text, `${enteringX([]).join('\n')} `);
  // The prompt is said by the log, a live region, and by nothing else.
  assert.deepEqual(namedWith(nodes, prompt(1).trimEnd()), []);

  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await waitForPrompt(page, 2);
  nodes = await accessibleNodes(page);
  assert.equal(nodes.find((n) => n.role === 'textbox')?.name, FIELD);
  assert.deepEqual(namedWith(nodes, prompt(2).trimEnd()), []);
  await page.keyboard.type('x');
  await page.keyboard.press('Enter');
  await endMessage(page);
  nodes = await accessibleNodes(page);
  // The end is read once, as the focus comes to it: it is no live region.
  const end = nodes.find((n) => n.focused);
  assert.equal(end?.text, failure(notAnInteger('x')).replace('\n', ''));
  assert.deepEqual(nodes.filter((n) => ['status', 'log'].includes(n.role) && /Код завершения/.test(n.text)), []);
  // Standard error is named as such, in Russian, before its text, which is
  // English.
  assert.match(nodes.find((n) => n.role === 'log')?.text, /: x\nСообщение об ошибке:Exception EInOutError in module vektor\.wasm/);
  assert.deepEqual(await page.$$eval('#transcript .error', (blocks) => blocks.map((b) => [b.lang, b.firstElementChild?.lang])),
    [['', 'en']]);
  assertClean(page);
  await close(page);
});

test('Enter after the last line keeps the result; the keyboard alone runs again, with Enter held, and copies', async () => {
  const page = await openPage(DESKTOP);
  await page.browserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-sanitized-write']);
  await waitForPrompt(page, 1);
  await page.cdp.send('Input.insertText', { text: `${answers.join('\n')}\n` });
  await waitForScreen(page, scalarProduct(89));
  // The final Enter, pressed twice and then held.
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await page.keyboard.down('Enter');
  await page.keyboard.down('Enter');
  await page.keyboard.up('Enter');
  assert.equal(await endMessage(page), SUCCESS);
  // Tab reaches the buttons; the keys before it have all been handled.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), AGAIN);
  assert.deepEqual(await screenLines(page), CANONICAL);
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await waitForSelector(page, '#copy-status:not(:empty)');
  assert.equal((await page.evaluate(() => navigator.clipboard.readText())).trimEnd(), CANONICAL.join('\n'));

  // Enter held down on «Запустить снова» starts one run, and hands it no
  // line as it goes on repeating.
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  await page.keyboard.down('Enter');
  await page.keyboard.down('Enter');
  await page.keyboard.down('Enter');
  await page.keyboard.up('Enter');
  await waitForPrompt(page, 1);
  await page.keyboard.type('5');
  await page.keyboard.press('Enter');
  await waitForPrompt(page, 2);
  assert.deepEqual(await screenLines(page), enteringX(['5']));
  assertClean(page);
  await close(page);
});

// Serves the page in two parts: all before `marker`, and the rest only
// once `release` is called, as a slow network would deliver it.
async function withHeldPage(marker, body) {
  const html = await readFile(path.join(site, 'vektor.html'), 'utf8');
  const cut = html.indexOf(marker);
  assert.ok(cut > 0, marker);
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  const files = createSiteServer(site);
  const held = http.createServer(async (request, response) => {
    if (!request.url.startsWith('/vektor.html')) {
      files.emit('request', request, response);
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.write(html.slice(0, cut));
    await released;
    response.end(html.slice(cut));
  });
  await new Promise((resolve) => held.listen(0, '127.0.0.1', resolve));
  try {
    await body(`http://127.0.0.1:${held.address().port}/vektor.html`, release);
  } finally {
    release();
    held.close();
  }
}
const withHeldModule = (body) => withHeldPage('<script type="application/wasm"', body);

// Once the page's first part has been drawn: two frames after its console
// is there.
async function drawnSoFar(page) {
  await waitFor(page, 'the page\'s first part', () => document.getElementById('screen') !== null);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

test('the field has the focus at the first prompt, however slowly the page arrives', async () => {
  // The page drawn up to its console, and its script held back.
  await withHeldPage('<script>', async (url, release) => {
    const page = await openPage(DESKTOP, { url: null });
    page.goto(url).catch(() => {});
    await drawnSoFar(page);
    release();
    await waitForPrompt(page, 1);
    assert.equal(await focused(page), 'line');
    await close(page);
  });
});

// A phone too busy to draw: the page's frames wait until the test lets
// them come, and their callbacks then run in order.
function holdFrames() {
  const draw = requestAnimationFrame.bind(globalThis);
  const held = [];
  globalThis.requestAnimationFrame = (callback) => held.push(callback);
  globalThis.releaseFrames = () => {
    globalThis.requestAnimationFrame = draw;
    for (const callback of held.splice(0)) draw(callback);
  };
}

test('a line typed at the first prompt before the page draws another frame goes into the field', async () => {
  const page = await openPage(DESKTOP, { url: null });
  await page.evaluateOnNewDocument(holdFrames);
  await page.goto(`${origin}/vektor.html`);
  // Watched for by its changes: a frame never comes.
  await explained(page, 'the first prompt, no frame drawn', () => page.waitForFunction(
    (s) => document.getElementById('transcript').innerText.trimEnd().endsWith(s), { polling: 'mutation' },
    prompt(1).trimEnd()));
  await page.keyboard.type('-2147483649');
  assert.equal(await focused(page), 'line', 'the field had no focus at its prompt');
  assert.equal(await page.$eval('#line', (e) => e.value), '-2147483649', 'keys typed into the field were lost');
  await page.keyboard.press('Enter');
  await page.evaluate(() => globalThis.releaseFrames());
  assert.equal(await endMessage(page), failure(outOfRange('-2147483649')));
  assertClean(page);
  await close(page);
});

test('the page shows a loading sign, and lines typed while the module loads wait for their prompts', async () => {
  await withHeldModule(async (url, release) => {
    const page = await openPage(DESKTOP, { url: null });
    // The navigation ends only with the whole page, which is held back.
    page.goto(url).catch(() => {});
    await waitForFocus(page);
    assert.match(await page.$eval('#loading', (e) => e.innerText), /Загрузка/);
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await page.cdp.send('Input.insertText', { text: '2\n3' });
    assert.equal(await page.$eval('#typed-ahead', (e) => e.innerText), '1\n2');
    assert.equal(await page.$eval('#transcript', (e) => e.innerText), '');
    await screenshot(page, 'loading-typed-ahead.png');
    release();
    await waitForPrompt(page, 3);
    assert.deepEqual(await screenLines(page), enteringX(['1', '2']));
    assert.equal(await page.$eval('#loading', (e) => e.checkVisibility()), false);
    assert.equal(await page.$eval('#line', (e) => e.value), '3');
    assert.deepEqual(page.problems, []);
    await close(page);
  });
});

// Lines of numbers, `count` of them: the canonical dialogue's twelve
// answers, its final Enter, and more lines that the program does not read.
function pasteOf(count) {
  return `${[...answers, '', ...Array.from({ length: count - answers.length - 1 }, (_, i) => `${i}`)].join('\n')}\n`;
}

async function paste(page, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  const start = performance.now();
  await chord(page, 'KeyV');
  return start;
}

test('10,000 lines pasted while the module loads: the first listed and the rest counted; handed over in under 1 s', async () => {
  await withHeldModule(async (url, release) => {
    const page = await openPage(DESKTOP, { url: null });
    await page.browserContext().overridePermissions(new URL(url).origin, ['clipboard-read', 'clipboard-sanitized-write']);
    page.goto(url).catch(() => {});
    await waitForFocus(page);
    let start = await paste(page, pasteOf(10000));
    await waitFor(page, 'the count of the lines not listed', () => document.getElementById('typed-ahead-rest').innerText !== '');
    const listed = performance.now() - start;
    assert.equal(await page.$eval('#typed-ahead-rest', (e) => e.innerText), 'и ещё 9\u00a0987 строк');
    assert.deepEqual(await page.$$eval('#typed-ahead li', (items) => items.map((e) => e.textContent)), [...answers, '']);
    release();
    assert.equal(await endMessage(page), SUCCESS);
    assert.deepEqual(await screenLines(page), CANONICAL);

    // Again, with the program waiting at its first prompt.
    await page.click('#again');
    await waitForPrompt(page, 1);
    start = await paste(page, pasteOf(10000));
    assert.equal(await endMessage(page), SUCCESS);
    const run = performance.now() - start;
    assert.deepEqual(await screenLines(page), CANONICAL);
    console.log(`# 10,000 lines pasted: listed after ${listed.toFixed(0)} ms while the module loads, ` +
      `the whole run after ${run.toFixed(0)} ms at the first prompt`);
    assert.ok(listed < 1000 && run < 1000, `${listed} ms, ${run} ms`);
    assert.deepEqual(page.problems, []);
    await close(page);
  });
});

test('a paste of 1 MB, 524,288 lines, leaves the page responsive, and what the program does not read is dropped', async () => {
  const page = await openPage(DESKTOP);
  await page.browserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-sanitized-write']);
  await waitForPrompt(page, 1);
  // The longest task of the page's main thread from here on.
  await page.evaluate(() => {
    globalThis.longestTask = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) globalThis.longestTask = Math.max(globalThis.longestTask, entry.duration);
    }).observe({ type: 'longtask' });
  });
  const start = await paste(page, '1\n'.repeat(524288));
  assert.equal(await endMessage(page), SUCCESS);
  const run = performance.now() - start;
  const lines = await screenLines(page);
  assert.equal(lines.filter((line) => line === `${prompt(1)}1`).length, 4, 'the entry and listing of X and of Y');
  assert.ok(lines.includes(DIVISION_BY_ZERO));
  // A frame is drawn at once; the next run reads what is typed for it.
  const frame = await page.evaluate(() => {
    const asked = performance.now();
    return new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now() - asked)));
  });
  await page.click('#again');
  await waitForPrompt(page, 1);
  await enterLine(page, '5');
  await waitForPrompt(page, 2);
  assert.deepEqual(await screenLines(page), enteringX(['5']));
  const longest = await page.evaluate(() => globalThis.longestTask);
  console.log(`# 1 MB pasted: the run ended after ${run.toFixed(0)} ms, the longest task ${longest.toFixed(0)} ms, ` +
    `the next frame after ${frame.toFixed(0)} ms`);
  assert.ok(longest < 1000, `a task of ${longest} ms`);
  assertClean(page);
  await close(page);
});

test('Ctrl+D hands over the line without its end, and on an empty line ends the input', async () => {
  const page = await openPage(DESKTOP);
  const ctrlD = () => chord(page, 'KeyD');
  await waitForPrompt(page, 1);
  await page.keyboard.type('7');
  await ctrlD();
  await page.keyboard.press('Enter');
  await waitForPrompt(page, 2);
  // No read waits after the end of the input: the run goes on to its end.
  await ctrlD();
  assert.equal(await endMessage(page), SUCCESS);
  const lines = await screenLines(page);
  assert.deepEqual(lines.slice(2, 4), [`${prompt(1)}7`, [2, 3, 4, 5, 6].map(prompt).join('') + ENTRY_END]);
  assert.equal(lines.at(-1), scalarProduct(0));
  assertClean(page);
  await close(page);
});

test('the explanation quotes what the program read: a line handed over by Ctrl+D goes on in the next', async () => {
  const page = await openPage(DESKTOP);
  await waitForPrompt(page, 1);
  await page.keyboard.type('5');
  await chord(page, 'KeyD');
  await enterLine(page, 'x');
  assert.equal(await endMessage(page), failure(notAnInteger('5x')));
  // An empty line after a word without its end ends that word.
  await page.click('#again');
  await waitForPrompt(page, 1);
  await page.keyboard.type('99999999999');
  await chord(page, 'KeyD');
  await enterLine(page, '');
  assert.equal(await endMessage(page), failure(outOfRange('99999999999')));
  // So does the end of the input.
  await page.click('#again');
  await waitForPrompt(page, 1);
  await page.keyboard.type('abc');
  await chord(page, 'KeyD');
  await chord(page, 'KeyD');
  assert.equal(await endMessage(page), failure(notAnInteger('abc')));
  assertClean(page);
  await close(page);
});

// The service worker controls the page once it has cached the site.
async function waitForServiceWorker(page) {
  await waitFor(page, 'the service worker', () => navigator.serviceWorker.controller !== null);
}

test('once visited, the page reloads and runs with no network, and can be installed', async () => {
  responses = [];
  const page = await openPage(DESKTOP, { context: browser.defaultBrowserContext() });
  await waitForPrompt(page, 1);
  await waitForServiceWorker(page);
  assert.deepEqual((await page.cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
  await page.setOfflineMode(true);
  await page.reload();
  await runCanonicalDialogue(page);
  assertClean(page);
  await page.close();
});

// Copies of the site in the folders `dirs` ('' for the top) of one
// origin, served as a static host serves them: `body(origin, root)`.
async function withSiteCopies(dirs, body) {
  const root = await mkdtemp(path.join(os.tmpdir(), 'vektor-site-'));
  for (const dir of dirs) await cp(site, path.join(root, dir), { recursive: true });
  const server = createSiteServer(root);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    await body(`http://127.0.0.1:${server.address().port}`, root);
  } finally {
    server.close();
    await rm(root, { recursive: true, force: true });
  }
}

// The next build of the site, in `dir`: its page differs in its footer.
async function writeNextBuild(dir) {
  const template = `${dir}.html`;
  const source = fileURLToPath(new URL('../../web', import.meta.url));
  await writeFile(template, (await readFile(path.join(build, 'web', 'vektor.html'), 'utf8')).replace(/<footer>[^<]*/, '<footer>the next build'));
  execFileSync(process.execPath, [path.join(source, 'make_site.mjs'), template, source, build, dir, ...SITE_FILES]);
}

// Copies `names` of the next build, each with its gzip, as an upload would.
async function upload(from, to, names) {
  for (const name of names) {
    for (const file of [name, `${name}.gz`]) await cp(path.join(from, file), path.join(to, file));
  }
}

const cacheNames = (page) => page.evaluate(() => caches.keys());
const footer = (page) => page.$eval('footer', (e) => e.innerText);

// The browser looks for a new worker, and it either fails to install or
// waits: its state then.
function lookForUpdate(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update().catch(() => {});
    const worker = registration.installing;
    if (worker !== null && worker.state === 'installing') {
      await new Promise((resolve) => worker.addEventListener('statechange', resolve));
    }
    return worker?.state ?? (registration.waiting === null ? 'none' : 'installed');
  });
}

test('an update uploaded worker first: the visitor in between stays on the old version; then the new one is offered', async () => {
  await withSiteCopies([''], async (host, root) => {
    const page = await openPage(DESKTOP, { url: `${host}/vektor.html` });
    await waitForServiceWorker(page);
    const [first] = await cacheNames(page);
    assert.match(first, new RegExp(`^vektor ${host}/ [0-9a-f]{16}$`));
    // A cache of version 1.0.0 of a copy in another folder, named as that
    // version named its caches, "vektor-" and a hash, whichever folder it
    // was in. (One of this folder would say that 1.0.0 is in charge here,
    // which the next build takes over from at once: see the next test.)
    const otherCopys = 'vektor-00000000000000bb';
    await page.evaluate(async (name, h) => {
      await (await caches.open(name)).put(`${h}/b/vektor.html`, new Response('1.0.0'));
    }, otherCopys, host);
    const next = path.join(root, '..', `${path.basename(root)}-next`);
    await writeNextBuild(next);
    try {
      // The new worker arrives before its page: it cannot have every file
      // of its version, and does not install.
      await upload(next, root, ['service-worker.js']);
      await page.reload();
      assert.equal(await lookForUpdate(page), 'redundant');
      assert.deepEqual((await cacheNames(page)).sort(), [first, otherCopys].sort());
      await page.setOfflineMode(true);
      await page.reload();
      await waitForPrompt(page, 1);
      assert.doesNotMatch(await footer(page), /the next build/);
      await page.setOfflineMode(false);

      // The rest of the upload: the first reload finds the new version whole,
      // and the page offers it, in Russian, until asked.
      await upload(next, root, SITE_FILES.filter((name) => name !== 'service-worker.js'));
      await page.reload();
      await waitForSelector(page, '#update-load', { visible: true });
      assert.equal(await page.$eval('#update', (e) => e.innerText), 'Готова новая версия программы.\nЗагрузить новую версию');
      assert.doesNotMatch(await footer(page), /the next build/);
      await page.click('#update-load');
      await waitFor(page, 'the next build\'s page', () => document.querySelector('footer').innerText.includes('the next build'));
      await waitForPrompt(page, 1);
      // Only the caches of this copy's earlier versions are gone.
      const names = await cacheNames(page);
      assert.ok(!names.includes(first));
      assert.deepEqual(names.map((name) => name.replace(/ [0-9a-f]{16}$/, ' (new)')).sort(), [`vektor ${host}/ (new)`, otherCopys]);
      await page.setOfflineMode(true);
      await page.reload();
      await waitForPrompt(page, 1);
      assert.match(await footer(page), /the next build/);
      assert.deepEqual(page.problems, []);
      await close(page);
    } finally {
      await rm(next, { recursive: true, force: true });
      await rm(`${next}.html`, { force: true });
    }
  });
});

// Version 1.0.0 of the site, in `dir`, as a static host serves it: its
// service worker as it was released, filled in as its build filled it in,
// and a page that registers it as that version's page did; the manifest
// and the icon are today's.
async function writeFirstVersion(dir) {
  const fixtures = fileURLToPath(new URL('fixtures/', import.meta.url));
  const files = new Map([
    ['vektor.html', await readFile(path.join(fixtures, 'vektor-1.0.0.html'))],
    ['vektor.webmanifest', await readFile(path.join(site, 'vektor.webmanifest'))],
    ['icon.svg', await readFile(path.join(site, 'icon.svg'))],
  ]);
  const hash = createHash('sha256');
  for (const [name, bytes] of files) hash.update(name).update(bytes);
  const worker = (await readFile(path.join(fixtures, 'service-worker-1.0.0.js'), 'utf8'))
    .replace('@CONTENT_HASH@', hash.digest('hex').slice(0, 16))
    .replace("['@FILES@']", JSON.stringify([...files.keys()]));
  files.set('service-worker.js', Buffer.from(worker));
  for (const [name, bytes] of files) {
    await writeFile(path.join(dir, name), bytes);
    await writeFile(path.join(dir, `${name}.gz`), gzipSync(bytes));
  }
}

test('a visitor of version 1.0.0, whose page cannot ask for an update, gets the new version at the next load', async () => {
  await withSiteCopies([], async (host, root) => {
    await writeFirstVersion(root);
    const page = await openPage(DESKTOP, { url: `${host}/vektor.html` });
    await waitForServiceWorker(page);
    const [first] = await cacheNames(page);
    assert.match(first, /^vektor-[0-9a-f]{16}$/);
    const otherCopys = 'vektor-00000000000000bb';
    await page.evaluate(async (name, h) => {
      await (await caches.open(name)).put(`${h}/b/vektor.html`, new Response('1.0.0'));
    }, otherCopys, host);

    // The whole site uploaded: the first reload gets 1.0.0's page from its
    // cache, and the browser finds the new worker, which takes over.
    await upload(site, root, SITE_FILES);
    await page.reload();
    assert.equal(await footer(page), 'vektor 1.0.0');
    await waitFor(page, 'the new worker in charge', async (old) =>
      navigator.serviceWorker.controller?.state === 'activated' && !(await caches.keys()).includes(old), first);
    assert.deepEqual((await cacheNames(page)).map((name) => name.replace(/ [0-9a-f]{16}$/, ' (new)')).sort(),
      [`vektor ${host}/ (new)`, otherCopys]);
    // The next load is the new version, with no network too.
    await page.setOfflineMode(true);
    await page.reload();
    await waitForPrompt(page, 1);
    assert.notEqual(await footer(page), 'vektor 1.0.0');
    assert.deepEqual(page.problems, []);
    await close(page);
  });
});

test('two copies of the site on one origin, each by its folder\'s address, work offline after a visit to the other', async () => {
  await withSiteCopies(['a', 'b'], async (host) => {
    // The folder's address is the page, as GET and as HEAD.
    const [get, head] = await Promise.all(['GET', 'HEAD'].map((method) => fetch(`${host}/a/`, { method })));
    assert.deepEqual([get.status, head.status], [200, 200]);
    assert.equal(head.headers.get('content-length'), get.headers.get('content-length'));
    assert.equal(await head.text(), '');
    assert.equal(await get.text(), await readFile(path.join(site, 'vektor.html'), 'utf8'));

    const context = await browser.createBrowserContext();
    const pages = [];
    for (const url of [`${host}/a/vektor.html`, `${host}/b/`]) {
      const page = await openPage(DESKTOP, { context, url });
      await waitForServiceWorker(page);
      pages.push(page);
    }
    const names = (await cacheNames(pages[0])).sort();
    assert.deepEqual(names.map((name) => name.split(' ').slice(0, 2).join(' ')), [`vektor ${host}/a/`, `vektor ${host}/b/`]);
    for (const page of pages) {
      await page.setOfflineMode(true);
      await page.reload();
      await waitForPrompt(page, 1);
      assert.deepEqual(page.problems, []);
    }
    await context.close();
  });
});

// Axe's violations on the page as it is, one line each.
async function axeViolations(page) {
  const { violations } = await new AxePuppeteer(page).analyze();
  return violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

const SCHEMES = [
  { name: 'light', features: [{ name: 'prefers-color-scheme', value: 'light' }] },
  { name: 'dark', features: [{ name: 'prefers-color-scheme', value: 'dark' }] },
  { name: 'forced colours', features: [{ name: 'forced-colors', value: 'active' }] },
];

test('axe finds no violation at the start, mid-dialogue, after the result, a failure and Ctrl+C, in every scheme', async () => {
  for (const scheme of SCHEMES) {
    const page = await openPage(DESKTOP, { url: null });
    await page.cdp.send('Emulation.setEmulatedMedia', { features: scheme.features });
    await page.goto(`${origin}/vektor.html`);
    const found = {};
    await waitForPrompt(page, 1);
    found.start = await axeViolations(page);
    for (const answer of answers.slice(0, 3)) await enterLine(page, answer);
    await page.cdp.send('Input.insertText', { text: '4\n5' });
    await waitForPrompt(page, 5);
    found['mid-dialogue'] = await axeViolations(page);
    await page.cdp.send('Input.insertText', { text: `\n${answers.slice(5).join('\n')}\n\n` });
    assert.equal(await endMessage(page), SUCCESS);
    found.result = await axeViolations(page);
    // A line too long to quote whole.
    await page.click('#again');
    await waitForPrompt(page, 1);
    await enterLine(page, 'x'.repeat(50));
    assert.equal(await endMessage(page), failure(notAnInteger(`${'x'.repeat(40)}…`)));
    found.failure = await axeViolations(page);
    if (scheme.name === 'forced colours') {
      // Colour no longer tells typed input and standard error from output.
      const looks = await page.evaluate(() => ['#transcript .typed', '#transcript .error', '#transcript'].map((selector) => {
        const style = getComputedStyle(document.querySelector(selector));
        return `${style.textDecorationLine} ${style.textDecorationStyle} ${style.fontStyle}`;
      }));
      assert.deepEqual(looks, ['underline solid normal', 'underline wavy italic', 'none solid normal']);
      await screenshot(page, 'desktop-1280x800-bad-component-forced-colours.png');
    }
    // A run interrupted by Ctrl+C.
    await page.click('#again');
    await waitForPrompt(page, 1);
    await page.keyboard.type('1');
    await chord(page, 'KeyC');
    assert.equal(await endMessage(page), INTERRUPTED);
    found.interrupted = await axeViolations(page);
    assert.deepEqual(found, { start: [], 'mid-dialogue': [], result: [], failure: [], interrupted: [] }, scheme.name);
    assertClean(page);
    await close(page);
  }
});

test('Lighthouse gives 100 for accessibility, best practices and SEO', async () => {
  // A server of its own: Lighthouse also asks for robots.txt, which the
  // site has not.
  const own = createSiteServer(site);
  await new Promise((resolve) => own.listen(0, '127.0.0.1', resolve));
  try {
    const { lhr } = await lighthouse(`http://127.0.0.1:${own.address().port}/vektor.html`, {
      port: Number(new URL(browser.wsEndpoint()).port),
      logLevel: 'error',
      onlyCategories: ['accessibility', 'best-practices', 'seo'],
    });
    const scores = Object.fromEntries(Object.values(lhr.categories).map((c) => [c.id, Math.round(c.score * 100)]));
    const failed = Object.values(lhr.audits).filter((a) => a.score !== null && a.score < 1).map((a) => `${a.id}: ${a.title}`);
    console.log(`# Lighthouse ${lhr.lighthouseVersion}: ${JSON.stringify(scores)}`);
    assert.deepEqual(scores, { accessibility: 100, 'best-practices': 100, seo: 100 }, failed.join('\n'));
  } finally {
    own.close();
  }
});

// The figures of docs/web.md, printed for a person: the bytes of a first
// visit, by the page's address and by its folder's (held under the goal),
// and the time from the navigation to the first prompt in the page's text,
// median of 7 loads with nothing cached, and on the browser's Slow 3G
// preset beside the least it can take (only printed: they depend on the
// load).
async function timeToFirstPrompt(conditions, address = 'vektor.html') {
  const page = await openPage(DESKTOP, { url: null });
  if (conditions !== null) await page.emulateNetworkConditions(conditions);
  await page.evaluateOnNewDocument((first) => {
    new MutationObserver((_, observer) => {
      if (document.getElementById('transcript')?.textContent.includes(first)) {
        globalThis.firstPromptAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  }, prompt(1).trimEnd());
  await page.goto(`${origin}/${address}`);
  const time = await waitFor(page, 'the first prompt', () => globalThis.firstPromptAt);
  await waitForServiceWorker(page);
  assertClean(page);
  await close(page);
  return time;
}

function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

const spread = (times) => `${median(times).toFixed(0)} ms (${Math.min(...times).toFixed(0)} to ${Math.max(...times).toFixed(0)})`;

test('a first visit transfers under 50 KB; the time to the first prompt', async () => {
  const times = [];
  for (const address of ['vektor.html', '']) {
    responses = [];
    times.push(await timeToFirstPrompt(null, address));
    const wire = responses.reduce((sum, r) => sum + r.bytes, 0);
    for (const r of responses) console.log(`# ${r.name}: ${r.status}, ${r.bytes} bytes on the wire`);
    console.log(`# a first visit of /${address}: ${wire} bytes on the wire, ${responses.length} responses`);
    assert.ok(wire < 50000, `${wire} bytes`);
  }
  for (const name of SITE_FILES) {
    const file = await readFile(path.join(site, name));
    const gzip = await readFile(path.join(site, `${name}.gz`));
    assert.ok(gzip.length < file.length, name);
    console.log(`# ${name}: ${file.length} bytes, ${gzip.length} gzipped`);
  }
  while (times.length < 7) times.push(await timeToFirstPrompt(null));
  console.log(`# first prompt after ${spread(times)}, median of 7`);
  const slow3g = PredefinedNetworkConditions['Slow 3G'];
  const slow = [];
  while (slow.length < 3) slow.push(await timeToFirstPrompt(slow3g));
  // One round trip, and the page's bytes at the preset's rate.
  const page = (await readFile(path.join(site, 'vektor.html.gz'))).length;
  const least = slow3g.latency + page / slow3g.download * 1000;
  console.log(`# first prompt on Slow 3G after ${spread(slow)}, median of 3; the least it can take is ${least.toFixed(0)} ms ` +
    `(${slow3g.latency} ms and ${page} bytes at ${slow3g.download} bytes/s), ` +
    `${((median(slow) / least - 1) * 100).toFixed(1)}% above it`);
});
