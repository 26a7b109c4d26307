// The browser engines that the page is tested in, behind one small driver,
// so that one test body runs in each: Chromium and Firefox through
// puppeteer (Chromium's DevTools protocol, Firefox's WebDriver BiDi), and
// WebKit through the WebDriver protocol spoken to WebKitWebDriver, which
// starts WebKitGTK's MiniBrowser on a virtual X display (xvfb-run).
//
// An engine is launched once with launch(); each open(url) then gives a
// page in a profile of its own (nothing cached, no service worker), with:
//   evaluate(fn, ...args)   fn's result in the page, fn being self-contained
//   type(text)              typed key by key; press(key) for 'Enter', 'Tab',
//                           'Space'; chord('Control', letter) for a shortcut
//   click(selector), reload(), screenshot(file), close()
//   problems                errors that the page logged, where the engine
//                           tells them (not WebKit's WebDriver)
// waitFor() waits for a state of such a page, or of a page of puppeteer's
// own, and says what the page showed if the state does not come; an
// action of a driven page that fails or times out says the same.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import net from 'node:net';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// A bound for a state that does not come, or a request that is not
// answered, not a pace: on a busy machine of two cores a browser can take
// tens of seconds to start, and any one step several.
export const TIMEOUT = 120000;

// The first of `names` on PATH, or null.
function onPath(...names) {
  for (const name of names) {
    for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
      if (dir !== '' && existsSync(path.join(dir, name))) return path.join(dir, name);
    }
  }
  return null;
}

// The browser: VEKTOR_CHROMIUM, else the first chromium on PATH.
export function findChromium() {
  const found = process.env.VEKTOR_CHROMIUM ?? onPath('chromium');
  if (found === null) throw new Error('no chromium on PATH; name one in VEKTOR_CHROMIUM');
  return found;
}

const isRoot = process.getuid?.() === 0;

// How puppeteer launches Chromium, here and in the tests that drive it
// themselves.
export function chromiumOptions() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  // Chromium refuses to start as root inside its sandbox.
  if (isRoot) args.push('--no-sandbox');
  return { executablePath: findChromium(), args };
}

// What the page shows, for a wait that timed out: the transcript, the
// field, the lines typed ahead, the messages and where the focus is.
export async function shown(page) {
  try {
    return await (page.unexplained ?? page).evaluate(() => {
      const text = (id) => {
        const element = document.getElementById(id);
        if (element === null) return 'none';
        return element.checkVisibility() ? JSON.stringify(element.innerText) : 'hidden';
      };
      const field = document.getElementById('line');
      const typed = field === null ? 'none' : field.hidden ? 'hidden' : JSON.stringify(field.value);
      const focus = document.activeElement;
      return [
        `  transcript: ${text('transcript')}`,
        `  field: ${typed}, named ${JSON.stringify(field?.getAttribute('aria-label') ?? null)}`,
        `  typed ahead: ${text('typed-ahead')}, ${text('typed-ahead-rest')}`,
        `  loading: ${text('loading')}; end: ${text('end-message')}; update: ${text('update')}`,
        `  focus: ${focus === null ? 'none' : `${focus.tagName}${focus.id ? `#${focus.id}` : ''}`}`,
        `  footer: ${JSON.stringify(document.querySelector('footer')?.innerText ?? null)}`,
      ].join('\n');
    });
  } catch (error) {
    return `  (the page could not be read: ${error.message})`;
  }
}

// What `wait()` gives; where it fails, an error that says what it waited
// for and what the page showed then.
export async function explained(page, what, wait) {
  try {
    return await wait();
  } catch (error) {
    throw new Error(`${error.message}, waiting for ${what}; the page showed:\n${await shown(page)}`, { cause: error });
  }
}

// Waits until `predicate(...args)` holds in the page, and gives its value.
// A page of puppeteer's own waits inside itself, also across a navigation;
// a page of the driver is asked again every 50 ms. A wait that times out
// says what it waited for and what the page showed then.
export function waitFor(page, what, predicate, ...args) {
  return explained(page, what, async () => {
    if (typeof page.waitForFunction === 'function') {
      return (await page.waitForFunction(predicate, { timeout: TIMEOUT }, ...args)).jsonValue();
    }
    const deadline = Date.now() + TIMEOUT;
    for (;;) {
      const value = await page.unexplained.evaluate(predicate, ...args);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`Waiting failed: ${TIMEOUT}ms exceeded`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  });
}

// A driven page whose every action, when it fails, says what it did and
// what the page showed then. `unexplained` is the page itself, by which
// the note is read.
function explaining(page) {
  const act = (what, action) => (...args) => explained(page, what(...args), () => action(...args));
  return {
    ...page,
    unexplained: page,
    evaluate: act(() => 'a script run in the page', page.evaluate),
    type: act((text) => `typing ${JSON.stringify(text)}`, page.type),
    press: act((key) => `pressing ${key}`, page.press),
    chord: act((modifier, key) => `pressing ${modifier}+${key}`, page.chord),
    click: act((selector) => `a click on ${selector}`, page.click),
    reload: act(() => 'the page to reload', page.reload),
    screenshot: act((file) => `a screenshot into ${file}`, page.screenshot),
  };
}

// A page of puppeteer's, in the driver's terms.
function puppeteerPage(page) {
  page.setDefaultTimeout(TIMEOUT);
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') problems.push(`${message.type()}: ${message.text()}`);
  });
  return explaining({
    problems,
    raw: page,
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    type: (text) => page.keyboard.type(text),
    press: (key) => page.keyboard.press(key === 'Space' ? ' ' : key),
    async chord(modifier, key) {
      await page.keyboard.down(modifier);
      await page.keyboard.press(`Key${key.toUpperCase()}`);
      await page.keyboard.up(modifier);
    },
    click: (selector) => page.click(selector),
    reload: () => page.reload(),
    screenshot: (file) => page.screenshot({ path: file, fullPage: true }),
    close: () => page.browserContext().close(),
  });
}

function puppeteerEngine(name, options) {
  let browser = null;
  return {
    name,
    async launch() {
      browser = await puppeteer.launch({ headless: true, timeout: TIMEOUT, protocolTimeout: TIMEOUT, ...options });
    },
    // `beforeScripts` runs in the page before any of its own scripts.
    async open(url, { beforeScripts = null } = {}) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 1280, height: 800 });
      if (beforeScripts !== null) await page.evaluateOnNewDocument(beforeScripts);
      const driven = puppeteerPage(page);
      await explained(driven, `the page ${url}`, () => page.goto(url));
      return driven;
    },
    async quit() {
      await browser?.close();
    },
  };
}

export function chromium() {
  return puppeteerEngine('chromium', chromiumOptions());
}

export function firefox() {
  return puppeteerEngine('firefox', { browser: 'firefox', executablePath: onPath('firefox-esr', 'firefox') });
}

// The keys of the WebDriver protocol.
const WEBDRIVER_KEYS = { Enter: '\uE007', Tab: '\uE004', Space: ' ', Shift: '\uE008', Control: '\uE009' };

// A port that the system has just given out, for a server that cannot be
// told to take one itself.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The Debian package of a tool, as the table of tools names it.
function packageOf(tool) {
  const table = readFileSync(new URL('../../cmake/tools.txt', import.meta.url), 'utf8');
  return table.split('\n').map((line) => line.split(/\s+/)).find(([name]) => name === tool)?.[1];
}

// WebKitGTK's MiniBrowser, where Debian puts it, beside WebKitWebDriver.
function findMiniBrowser() {
  for (const dir of ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib']) {
    for (const api of ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']) {
      const candidate = path.join(dir, api, 'MiniBrowser');
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error(`no MiniBrowser: install the Debian package ${packageOf('WebKitWebDriver')}`);
}

export function webkit() {
  let driver = null;
  let base = null;
  let exited = null;

  // A request that is not answered within the bound says which it was.
  async function call(method, route, body) {
    let response;
    try {
      response = await fetch(`${base}${route}`, {
        method,
        headers: { 'Content-Type': 'application/json; charset=utf-8' },
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(TIMEOUT),
      });
    } catch (error) {
      if (error.name !== 'TimeoutError') throw error;
      throw new Error(`WebDriver ${method} ${route} was not answered within ${TIMEOUT / 1000} s`, { cause: error });
    }
    const { value } = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${method} ${route}: ${value?.error}: ${value?.message}`);
    return value;
  }

  function startDriver(port) {
    base = `http://127.0.0.1:${port}`;
    exited = null;
    // A display of its own: -a takes the first free one.
    driver = spawn('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', 'WebKitWebDriver', `--port=${port}`],
      { stdio: 'ignore', detached: true });
    driver.on('exit', (code, signal) => { exited = signal ?? code; });
    driver.on('error', (error) => { exited = error.message; });
  }

  // The driver answers once it listens; until then a request is refused.
  async function newSession() {
    const deadline = Date.now() + TIMEOUT;
    for (;;) {
      if (exited !== null) throw new Error(`WebKitWebDriver ended: ${exited}`);
      try {
        return await call('POST', '/session', { capabilities: { alwaysMatch: {
          'webkitgtk:browserOptions': { binary: findMiniBrowser(), args: ['--automation'] },
        } } });
      } catch (error) {
        if (error.cause?.code !== 'ECONNREFUSED') throw error;
        if (Date.now() > deadline) throw new Error(`WebKitWebDriver did not answer within ${TIMEOUT / 1000} s`);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
  }

  return {
    name: 'webkit',
    // The port, or the display, that was free a moment ago can be taken
    // before the driver takes it: then it ends at once, and starts again.
    async launch() {
      for (let attempt = 1; ; ++attempt) {
        startDriver(await freePort());
        try {
          await call('DELETE', `/session/${(await newSession()).sessionId}`);
          return;
        } catch (error) {
          if (exited === null || attempt === 3) throw error;
        }
      }
    },
    async open(url) {
      const { sessionId } = await newSession();
      const session = `/session/${sessionId}`;
      await call('POST', `${session}/window/rect`, { width: 1280, height: 800 });
      const keys = (values) => call('POST', `${session}/actions`, { actions: [{ type: 'key', id: 'keyboard',
        actions: values.flatMap((v) => (Array.isArray(v) ? v : [{ type: 'keyDown', value: v }, { type: 'keyUp', value: v }])) }] });
      const page = explaining({
        problems: [],
        evaluate: (fn, ...args) => call('POST', `${session}/execute/sync`,
          { script: `return (${fn}).apply(null, arguments);`, args }),
        type: (text) => keys([...text]),
        press: (key) => keys([WEBDRIVER_KEYS[key]]),
        chord: (modifier, key) => keys([[{ type: 'keyDown', value: WEBDRIVER_KEYS[modifier] }],
          key.toLowerCase(), [{ type: 'keyUp', value: WEBDRIVER_KEYS[modifier] }]]),
        async click(selector) {
          const element = await call('POST', `${session}/element`, { using: 'css selector', value: selector });
          await call('POST', `${session}/element/${Object.values(element)[0]}/click`, {});
        },
        reload: () => call('POST', `${session}/refresh`, {}),
        screenshot: async (file) => writeFile(file, Buffer.from(await call('GET', `${session}/screenshot`), 'base64')),
        close: () => call('DELETE', session),
      });
      await explained(page.unexplained, `the page ${url}`, () => call('POST', `${session}/url`, { url }));
      return page;
    },
    async quit() {
      if (driver !== null && exited === null) process.kill(-driver.pid, 'SIGTERM');
    },
  };
}
