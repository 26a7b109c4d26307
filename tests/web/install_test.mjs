// The installed web program: `cmake --install` of a web build into a scratch
// prefix puts exactly the site's files, each with its gzip, into
// share/vektor/web, and the launcher that node runs from bin, wherever the
// prefix is and whatever the working directory:
//   VEKTOR_WEB_BUILD=build-web node --test tests/web/install_test.mjs
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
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
