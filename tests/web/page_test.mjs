// The page in headless Chromium: the dialogue typed into its terminal and
// read back from the terminal's text, a bad component, and a second run.
// Screenshots of both runs go into the build directory, for a person to look
// at:   VEKTOR_WEB_BUILD=build-web node --test tests/web/page_test.mjs
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile, mkdir } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

const build = path.resolve(process.env.VEKTOR_WEB_BUILD ?? 'build-web');
// The browser: VEKTOR_CHROMIUM, else the first chromium on PATH.
function findChromium() {
  if (process.env.VEKTOR_CHROMIUM) return process.env.VEKTOR_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (dir !== '' && existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on PATH; name one in VEKTOR_CHROMIUM');
}
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

// What the terminal shows for the canonical dialogue, typed line by line:
// each answer stands after its prompt, echoed.
const X = ['1', '2', '3', '4', '5', '6'];
const Y = ['1', '3', '2', '5', '4', '6'];
function entry(title, values) {
  return [title, 'Введите координаты вектора.', ...values.map((v, i) => `${i + 1} - я компонента: ${v}`), 'Ввод закончен.'];
}
function listing(title, values) {
  return [title, 'Текущие координаты вектора:', ...values.map((v, i) => `${i + 1} - я компонента: ${v}`), 'Вывод закончен.'];
}
const canonical = [
  ...entry('Вектор Х', X), ...entry('Вектор Y', Y), ...listing('Вектор Х', X), ...listing('Вектор Y', Y),
  'Результат Вычисления:  0.89',
  'номер максимальной компоненты X = 6', 'номер минимальной компоненты X = 1',
  'максимальная компонента X = 6', 'минимальной компонента X = 1',
  'номер максимальной компоненты Y = 6', 'номер минимальной компоненты Y = 1',
  'максимальная компонента Y = 6', 'минимальной компонента Y = 1',
  'Скалярное произведение X и Y = 89',
];

let server;
let browser;
let page;
let origin;
const served = new Map();  // file name -> bytes served

before(async () => {
  server = http.createServer(async (request, response) => {
    const name = path.basename(new URL(request.url, 'http://localhost').pathname);
    try {
      const body = await readFile(path.join(build, name));
      served.set(name, body.length);
      response.writeHead(200, { 'Content-Type': types[path.extname(name)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  // Chromium refuses to start as root inside its sandbox.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args });
  page = await browser.newPage();
  page.on('pageerror', (error) => console.log('# page error:', error.message));
  await page.setViewport({ width: 900, height: 860 });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The terminal's lines, without trailing blanks, and the empty lines at the
// end dropped.
async function screenText() {
  return page.evaluate(() => {
    const buffer = term.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; ++i) lines.push(buffer.getLine(i).translateToString(true));
    while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
    return lines;
  });
}

async function waitForText(suffix) {
  await page.waitForFunction((s) => {
    const buffer = term.buffer.active;
    let text = '';
    for (let i = 0; i < buffer.length; ++i) text += buffer.getLine(i).translateToString(true) + '\n';
    return text.trimEnd().endsWith(s);
  }, { timeout: 10000 }, suffix);
}

async function typeLine(text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

async function exitCode() {
  await page.waitForFunction(() => document.body.dataset.exitCode !== undefined, { timeout: 10000 });
  return page.evaluate(() => Number(document.body.dataset.exitCode));
}

async function screenshot(name) {
  const dir = path.join(build, 'page-test');
  await mkdir(dir, { recursive: true });
  await page.screenshot({ path: path.join(dir, name) });
}

test('the canonical dialogue, typed with an edit, reads back as the transcript', async () => {
  await page.goto(`${origin}/vektor.html`);
  const answers = [...X, ...Y];
  for (let i = 0; i < answers.length; ++i) {
    // Each prompt is on the screen before the program waits for its line.
    await waitForText(`${i % 6 + 1} - я компонента:`);
    if (i === 0) {
      await page.keyboard.type('97');
      await page.keyboard.press('Backspace');
      await page.keyboard.press('Backspace');
    }
    await typeLine(answers[i]);
  }
  await waitForText('Скалярное произведение X и Y = 89');
  assert.equal(await page.evaluate(() => document.body.dataset.exitCode), undefined, 'waits for the final Enter');
  await page.keyboard.press('Enter');
  assert.equal(await exitCode(), 0);
  assert.deepEqual(await screenText(), canonical);
  assert.match(await page.$eval('#end', (e) => e.innerText), /Код завершения: 0/);
  await screenshot('dialogue.png');
});

test('a bad component ends the run with the report in red and exit code 1; the page runs again', async () => {
  await page.click('#run');
  await waitForText('1 - я компонента:');
  await typeLine('1');
  await waitForText('2 - я компонента:');
  await typeLine('abc');
  assert.equal(await exitCode(), 1);
  const lines = await screenText();
  assert.deepEqual(lines.slice(0, 4), ['Вектор Х', 'Введите координаты вектора.', '1 - я компонента: 1', '2 - я компонента: abc']);
  assert.match(lines[4], /^Exception EInOutError in module vektor\.wasm at [0-9A-F]{8}\.$/);
  assert.deepEqual(lines.slice(5), ['Invalid numeric input.']);
  // Standard error is set apart in the terminal's red.
  const colour = await page.evaluate(() => {
    const cell = term.buffer.active.getLine(4).getCell(0);
    return { palette: cell.isFgPalette(), colour: cell.getFgColor() };
  });
  assert.deepEqual(colour, { palette: true, colour: 1 });
  await screenshot('bad-component.png');

  await page.click('#run');
  await waitForText('1 - я компонента:');
  assert.deepEqual(await screenText(), ['Вектор Х', 'Введите координаты вектора.', '1 - я компонента: ']);
});

// The figures of the README, printed for a person. Each navigation is made
// in a fresh browser context, with nothing cached, and must reach the first
// prompt; what the page transfers must stay under 300 KB compressed. The
// time is only printed: it depends on the machine's load.
test('the page transfers its files and shows the first prompt', async () => {
  const times = [];
  for (let i = 0; i < 7; ++i) {
    served.clear();
    const context = await browser.createBrowserContext();
    const fresh = await context.newPage();
    await fresh.goto(`${origin}/vektor.html`);
    await fresh.waitForFunction(() => performance.getEntriesByName('first-prompt').length > 0, { timeout: 10000 });
    times.push(await fresh.evaluate(() => performance.getEntriesByName('first-prompt')[0].startTime));
    await context.close();
  }
  let raw = 0;
  let compressed = 0;
  for (const name of served.keys()) {
    const bytes = await readFile(path.join(build, name));
    const gzipped = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    compressed += gzipped;
    console.log(`# ${name}: ${bytes.length} bytes, ${gzipped} gzipped`);
  }
  times.sort((a, b) => a - b);
  const ms = (t) => t.toFixed(1);
  console.log(`# all: ${raw} bytes, ${compressed} gzipped`);
  console.log(`# first prompt after ${ms(times[3])} ms (median of 7; ${ms(times[0])} to ${ms(times[6])})`);
  assert.ok(served.has('vektor.wasm'));
  assert.ok(compressed < 300000, `${compressed} bytes gzipped`);
});
