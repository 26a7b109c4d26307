// The installed web program: `cmake --install` of a web build into a scratch
// prefix puts exactly the site's files, each with its gzip, into
// share/vektor/web, and the launcher that node runs from bin, wherever the
// prefix is and whatever the working directory. The site is written the
// same from the same sources:
//   VEKTOR_WEB_BUILD=build-web node --test tests/web/install_test.mjs
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';
import { answers, dialogue } from './transcript.mjs';

const build = path.resolve(process.env.VEKTOR_WEB_BUILD ?? 'build-web');
const prefix = mkdtempSync(path.join(os.tmpdir(), 'vektor-install-'));
execFileSync('cmake', ['--install', build, '--prefix', prefix], { stdio: 'ignore' });
after(() => rmSync(prefix, { recursive: true, force: true }));

test('the site holds exactly the files to serve, each beside its gzip', () => {
  const site = path.join(prefix, 'share', 'vektor', 'web');
  const served = ['icon.svg', 'index.html', 'service-worker.js', 'vektor.html', 'vektor.webmanifest'];
  assert.deepEqual(readdirSync(site).sort(), served.flatMap((name) => [name, `${name}.gz`]));
  for (const name of served) {
    assert.deepEqual(gunzipSync(readFileSync(path.join(site, `${name}.gz`))), readFileSync(path.join(site, name)), name);
  }
});

test('the site is written again byte for byte, and its worker holds the hash of each file it keeps', () => {
  const site = path.join(build, 'site');
  const names = readdirSync(site).filter((name) => !name.endsWith('.gz'));
  const again = path.join(prefix, 'again');
  const source = fileURLToPath(new URL('../../web', import.meta.url));
  execFileSync(process.execPath, [path.join(source, 'make_site.mjs'), path.join(build, 'web', 'vektor.html'), source, build, again,
    'vektor.html', 'index.html', 'service-worker.js', 'vektor.webmanifest', 'icon.svg']);
  assert.deepEqual(readdirSync(again).sort(), readdirSync(site).sort());
  for (const name of readdirSync(site)) assert.ok(readFileSync(path.join(again, name)).equals(readFileSync(path.join(site, name))), name);

  const worker = readFileSync(path.join(site, 'service-worker.js'), 'utf8');
  const files = JSON.parse(/^const FILES = (\{.*\});/m.exec(worker)[1]);
  const sha256 = (bytes, encoding = 'base64') => createHash('sha256').update(bytes).digest(encoding);
  const kept = names.filter((n) => !['index.html', 'vektor.html', 'service-worker.js'].includes(n));
  assert.deepEqual(files, Object.fromEntries(kept.map((n) => [n, `sha256-${sha256(readFileSync(path.join(site, n)))}`])));
  // Of the page, its version, which it names, and the hash of the text of
  // each element inlined: the style, the scripts as they are in the
  // sources and the build, and the module.
  const program = JSON.parse(/^const PAGE_PROGRAM = (\{.*\});/m.exec(worker)[1]);
  const html = readFileSync(path.join(site, 'vektor.html'), 'utf8');
  const meta = `<meta name="vektor-page" content="${program.version}">\n`;
  assert.ok(html.includes(meta), `the page names its version ${program.version}`);
  assert.equal(program.version, sha256(html.replace(meta, ''), 'hex').slice(0, 16));
  const scripts = [path.join(source, 'console.css'), path.join(source, 'console.js'), path.join(build, 'vektor.js')];
  const moduleText = /<script type="application\/wasm" id="vektor-module">([^<]*)<\/script>/.exec(html)[1];
  assert.deepEqual([...program.parts].sort(),
    [...scripts.map((file) => `\n${readFileSync(file, 'utf8')}`), moduleText].map((text) => sha256(text, 'hex')).sort());
  assert.ok(readFileSync(path.join(site, 'index.html')).equals(readFileSync(path.join(site, 'vektor.html'))), 'the index is the page');
});

test('node runs the installed launcher: the canonical dialogue, and a bad component', () => {
  const launcher = path.join(prefix, 'bin', 'vektor.js');
  const run = (input) => spawnSync(process.execPath, [launcher], { input, cwd: os.tmpdir(), env: { PATH: process.env.PATH } });
  const windows1251 = new TextDecoder('windows-1251');

  const good = run(`${answers.join('\n')}\n\n`);
  assert.equal(good.status, 0, good.stderr.toString());
  assert.equal(windows1251.decode(good.stdout), dialogue({ echo: false }).replaceAll('\n', '\r\n'));
  assert.equal(good.stderr.length, 0);

  const bad = run('1\nabc\n');
  assert.equal(bad.status, 1);
  assert.match(bad.stderr.toString(), /^Exception EInOutError in module vektor\.wasm at [0-9A-F]{8}\.\r\nInvalid numeric input\.\r\n\r\n$/);
});
